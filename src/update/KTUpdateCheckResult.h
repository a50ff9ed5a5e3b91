#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

// What the update server answered: the version record of a reply whose "code" is 200, or
// `answered` false for any other code. Absent texts are null strings, absent flags false.
struct KTUpdateCheckResult {
    // "code" as the server sent it (a number or numeric text); 0 when it could not be read.
    int code = 0;
    // Whether "code" is 200: only then do the fields below hold an answer.
    bool answered = false;
    QString versionName;
    QString description;
    // "macUpdateUrl" exactly as received (the personal centre keeps this form).
    QString macUpdateUrl;
    bool isLatest = false;
    bool isMandatory = false;

    // Update type: 1 mandatory, 2 optional.
    int type() const { return isMandatory ? 1 : 2; }

    // The package address as the launch keeps it: percent-encoding removed, then made into an
    // address; no address when the text is absent or does not form one.
    QUrl launchUrl() const { return launchUrlFromText(macUpdateUrl); }
    static QUrl launchUrlFromText(const QString &text);

    // Reads a reply object (see the rules above).
    static KTUpdateCheckResult fromReply(const QJsonObject &reply);
    // Reads a reply body; none when it is not a JSON object.
    static std::optional<KTUpdateCheckResult> fromBody(const QByteArray &body);
};
