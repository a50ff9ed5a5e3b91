/*
 * Registers the recording model so JSON can fill a lesson's videoList.
 */
#include "KTPlayBackModel.h"

KT_REGISTER_MODEL(KTPlayBackModel)
