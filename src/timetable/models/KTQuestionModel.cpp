#include "KTQuestionModel.h"

KT_REGISTER_MODEL(KTQuestionModel)

// The nested records register with this one: linking a record is enough to fill its whole tree.
namespace {
const KTJsonModelRegistrar<KTAttachFileModel> ktNestedKTAttachFileModel;
const KTJsonModelRegistrar<KTOpitionsModel> ktNestedKTOpitionsModel;
} // namespace
