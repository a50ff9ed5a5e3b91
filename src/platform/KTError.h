#pragma once

#include <QNetworkReply>
#include <QString>

// An error as the callers of the network layer see it: the platform's numeric code
// (the callers test -1009 for "no internet connection" and -1003 for "host not found")
// and a description that is never shown to the student.
struct KTError {
    int code = 0;
    QString description;

    enum Code : int {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,
        CannotParseResponse = -1017,
        FileDoesNotExist = -1100,
        NoPermissionsToReadFile = -1102,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
    };

    // Maps a finished request's outcome. `httpStatus` is 0 when no HTTP response arrived;
    // `cancelledByUs` tells an abort we asked for from the transfer time-out, which Qt reports
    // the same way. A transport failure while KTReachability finds the internet unreachable
    // counts as "offline" (-1009). A reply the network gateway cut off for its size is
    // DataLengthExceedsMaximum.
    static KTError fromNetworkError(QNetworkReply::NetworkError error, int httpStatus,
                                    const QString &description, bool cancelledByUs = false);
    static KTError fromReply(QNetworkReply *reply, bool cancelledByUs = false);
    static KTError cannotParseResponse();
    // A request refused before sending: its address leaves the service it was meant for.
    static KTError badURL();
};
