// The record mapper behind the lesson, homework, preview, user and class records: a reply
// body's object, its "data" and the elements of "data"."records" filled into every record
// kind, as single records, lists and by field names.
#include "classroom/models/KTAnswerModel.h"
#include "classroom/models/KTCupRecordModel.h"
#include "classroom/models/KTUserListModel.h"
#include "shell/KTUserModel.h"
#include "timetable/models/KTCurrentLessonModel.h"
#include "timetable/models/KTHomeworkModel.h"
#include "timetable/models/KTLessonModel.h"
#include "timetable/models/KTPreviewModel.h"

#include <QJsonDocument>

#include <cstdint>

namespace {

template<class... Records>
void fillAll(const QJsonValue &value)
{
    (KTJsonModel::sharedFromJson<Records>(value), ...);
    (KTJsonModel::listFromJson<Records>(value), ...);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        (KTBaseModel::modelWithDict(object, QString::fromLatin1(Records::staticMetaObject.className())), ...);
    }
}

void fill(const QJsonValue &value)
{
    fillAll<KTLessonModel, KTCurrentLessonModel, KTHomeworkModel, KTQuestionModel, KTUserWorkModel,
            KTPreviewModel, KTPreviewItemModel, KTUserModel, KTAnswerModel, KTCupRecordModel, KTUserListModel>(
        value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc
        = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonValue top = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    fill(top);
    const QJsonValue replyData = top.toObject().value(QLatin1String("data"));
    fill(replyData);
    for (const QJsonValue &record : replyData.toObject().value(QLatin1String("records")).toArray())
        fill(record);
    return 0;
}
