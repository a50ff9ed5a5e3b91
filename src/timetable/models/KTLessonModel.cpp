#include "KTLessonModel.h"

KT_REGISTER_MODEL(KTLessonModel)

// The nested records register with this one: linking a record is enough to fill its whole tree.
namespace {
const KTJsonModelRegistrar<KTPlayBackModel> ktNestedKTPlayBackModel;
} // namespace
