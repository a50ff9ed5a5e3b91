/*
 * Only registers the room member model through KT_REGISTER_MODEL.
 */
#include "KTUserListModel.h"

KT_REGISTER_MODEL(KTUserListModel)
