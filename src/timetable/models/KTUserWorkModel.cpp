#include "KTUserWorkModel.h"

KT_REGISTER_MODEL(KTUserWorkModel)

// The nested records register with this one: linking a record is enough to fill its whole tree.
namespace {
const KTJsonModelRegistrar<KTUserAnswerModel> ktNestedKTUserAnswerModel;
const KTJsonModelRegistrar<KTUserCheckModel> ktNestedKTUserCheckModel;
} // namespace
