#include "KTHomeworkModel.h"

#include "platform/KTJsonValue.h"
#include "shell/KTBundle.h"

#include <QDateTime>
#include <QRegularExpression>

KT_REGISTER_MODEL(KTHomeworkModel)

// The nested records register with this one: linking a record is enough to fill its whole tree.
namespace {
const KTJsonModelRegistrar<KTQuestionModel> ktNestedKTQuestionModel;
const KTJsonModelRegistrar<KTUserWorkModel> ktNestedKTUserWorkModel;
const KTJsonModelRegistrar<KTWorkLessonRelationModel> ktNestedKTWorkLessonRelationModel;
} // namespace

QString KTHomeworkStatusText(qint64 status)
{
    switch (status) {
    case -2:
        return KTLocalizedString(QStringLiteral("EXPIRED"));
    case -1:
        return KTLocalizedString(QStringLiteral("NOTSTARTED"));
    case 0:
        return KTLocalizedString(QStringLiteral("NOTCOMPLETED"));
    case 1:
        return KTLocalizedString(QStringLiteral("NOTCHECKED"));
    case 2:
        return KTLocalizedString(QStringLiteral("CHECKED"));
    default:
        return QString();
    }
}

QString KTHomeworkDeadlineText(const QString &deadline)
{
    // Only the service's one form is a deadline: seconds, no fraction, 'T', an offset, and
    // hours below 24 (an ISO reading takes "24:00" as the next midnight).
    static const QRegularExpression form(QStringLiteral(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}T([01][0-9]|2[0-3]):[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}(:?[0-9]{2})?)$"));
    if (!form.match(deadline).hasMatch())
        return QString();
    const QDateTime instant = KTJsonValue::toDateTime(deadline);
    if (!instant.isValid())
        return QString();
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
