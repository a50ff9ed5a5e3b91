/*
 * Registers the teacher's check record with the JSON model machinery.
 */
#include "KTUserCheckModel.h"

// KT_REGISTER_MODEL makes the type known to KTJsonModel's registry.
KT_REGISTER_MODEL(KTUserCheckModel)
