/*
 * Registers KTAttachFileModel through KT_REGISTER_MODEL; nothing else is defined here.
 */
#include "KTAttachFileModel.h"

KT_REGISTER_MODEL(KTAttachFileModel)
