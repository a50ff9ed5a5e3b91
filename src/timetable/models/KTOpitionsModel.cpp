/*
 * Registers the answer option model so JSON can fill a question's options.
 */
#include "KTOpitionsModel.h"

KT_REGISTER_MODEL(KTOpitionsModel)
