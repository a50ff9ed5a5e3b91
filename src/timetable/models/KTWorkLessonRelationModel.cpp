/*
 * Registers the work-lesson link record with the JSON model machinery.
 */
#include "KTWorkLessonRelationModel.h"

// KT_REGISTER_MODEL makes the type known to KTJsonModel's registry.
KT_REGISTER_MODEL(KTWorkLessonRelationModel)
