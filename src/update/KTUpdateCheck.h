#pragma once

#include "KTUpdateCheckResult.h"

#include <QObject>
#include <QUrl>
#include <functional>

// The update check: asks the update server whether a newer version of the client exists.
// Sent once at launch (AppDelegate) and each time the personal centre is shown.
//
//     KTUpdateCheck::send(this,
//         [this](const KTUpdateCheckResult &r) { if (r.answered && !r.isLatest) ...; },
//         [this] { ... });
//
// Each check runs on an HTTP client of its own, without the REST service's headers, and
// has a time-out of its own (transfer stall, timeout()). `onAnswer` receives every reply
// that is a JSON object, whatever its "code" (see KTUpdateCheckResult::answered);
// `onFailure` runs for a transport error, a time-out, an HTTP status outside 200 to 299 or a
// body that is not a JSON object. Exactly one of them runs, on the GUI thread, and none once
// `context` is gone.
class KTUpdateCheck {
public:
    static constexpr int defaultTimeoutMs = 15000;

    static void send(QObject *context, std::function<void(const KTUpdateCheckResult &)> onAnswer,
                     std::function<void()> onFailure);

    // "<update base>/api/v2/appVersion/check?versionNum=<build>&appCode=<app code>", the
    // values from the settings inserted as they stand.
    static QUrl requestUrl();

    static int timeout();
    static void setTimeoutForTesting(int ms);
};
