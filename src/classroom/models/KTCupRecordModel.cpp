/*
 * Only registers the cup record model through KT_REGISTER_MODEL.
 */
#include "KTCupRecordModel.h"

KT_REGISTER_MODEL(KTCupRecordModel)
