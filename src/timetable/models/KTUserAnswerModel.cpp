#include "KTUserAnswerModel.h"

KT_REGISTER_MODEL(KTUserAnswerModel)

// The nested records register with this one: linking a record is enough to fill its whole tree.
namespace {
const KTJsonModelRegistrar<KTUserAnswerAttachFileDOModel> ktNestedKTUserAnswerAttachFileDOModel;
} // namespace
