#include "KTHomeworkModel.h"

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
    // The service writes deadlines with a numeric offset such as "+0800", which QDateTime's
    // own ISO reading does not take; the date-format pattern "Z" also reads "+08:00", "+08"
    // and a plain "Z" for UTC.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})"
        "(?:(Z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)$"));
    const QRegularExpressionMatch match = form.match(deadline);
    if (!match.hasMatch())
        return QString();
    auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid() || !QTime::isValid(number(4), number(5), number(6)))
        return QString();
    int offset = 0;
    if (!match.hasCaptured(7)) {
        const int hours = number(9);
        const int minutes = match.hasCaptured(10) ? number(10) : 0;
        if (hours > 23 || minutes > 59)
            return QString();
        offset = (hours * 60 + minutes) * 60;
        if (match.capturedView(8) == u'-')
            offset = -offset;
    }
    const QDateTime instant(date, QTime(number(4), number(5), number(6)), Qt::OffsetFromUTC, offset);
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
