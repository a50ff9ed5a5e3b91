/*
 * Registers the course material model so JSON can fill it by type.
 */
#include "KTPreviewItemModel.h"

KT_REGISTER_MODEL(KTPreviewItemModel)
