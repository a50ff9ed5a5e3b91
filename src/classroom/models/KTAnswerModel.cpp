/*
 * Registers the quiz model and reads one from an event's data, refusing any data that is not a
 * JSON object.
 */
#include "KTAnswerModel.h"

KT_REGISTER_MODEL(KTAnswerModel)

std::shared_ptr<KTAnswerModel> KTAnswerModel::initWithDictionary(const QJsonValue &dictionary, QString *error)
{
    if (!dictionary.isObject()) {
        if (error)
            *error = QStringLiteral("the quiz data is not an object");
        return nullptr;
    }
    return sharedFromJson<KTAnswerModel>(dictionary);
}
