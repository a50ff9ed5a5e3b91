/*
 * Registers KTVideoModel through KT_REGISTER_MODEL.
 */
#include "KTVideoModel.h"

KT_REGISTER_MODEL(KTVideoModel)
