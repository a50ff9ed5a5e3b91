#include "KTPreviewModel.h"

KT_REGISTER_MODEL(KTPreviewModel)

// The nested records register with this one: linking a record is enough to fill its whole tree.
namespace {
const KTJsonModelRegistrar<KTPreviewItemModel> ktNestedKTPreviewItemModel;
} // namespace
