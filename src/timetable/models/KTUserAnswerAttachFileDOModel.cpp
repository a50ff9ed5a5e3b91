/*
 * Registers the attach-file record with the JSON model machinery.
 */
#include "KTUserAnswerAttachFileDOModel.h"

// KT_REGISTER_MODEL makes the type known to KTJsonModel's registry.
KT_REGISTER_MODEL(KTUserAnswerAttachFileDOModel)
