#include "KTError.h"

#include "KTNetworkGateway.h"
#include "KTReachability.h"

KTError KTError::fromNetworkError(QNetworkReply::NetworkError error, int httpStatus,
                                  const QString &description, bool cancelledByUs)
{
    if (error == QNetworkReply::OperationCanceledError && cancelledByUs)
        return {Cancelled, description};
    // Qt's own view of the route is unreliable here, so our probe decides what "offline" means.
    if (httpStatus == 0 && error != QNetworkReply::NoError && !KTReachability::sharedInstance().isReachable())
        return {NotConnectedToInternet, description};

    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return {CannotFindHost, description};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // Qt ends a request whose transfer time-out expired as if it had been cancelled.
        return {TimedOut, description};
    case QNetworkReply::ConnectionRefusedError:
        return {CannotConnectToHost, description};
    case QNetworkReply::RemoteHostClosedError:
        return {NetworkConnectionLost, description};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return {NotConnectedToInternet, description};
    case QNetworkReply::SslHandshakeFailedError:
        return {SecureConnectionFailed, description};
    case QNetworkReply::ProtocolFailure:
        return {BadServerResponse, description};
    default:
        // The server answered with an error status, or something we have no better name for.
        return {httpStatus > 0 ? BadServerResponse : Unknown, description};
    }
}

KTError KTError::fromReply(QNetworkReply *reply, bool cancelledByUs)
{
    if (KTNetworkGateway::replyTooLarge(reply))
        return {DataLengthExceedsMaximum, QStringLiteral("The server's reply is larger than the client accepts.")};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return fromNetworkError(reply->error(), status, reply->errorString(), cancelledByUs);
}

KTError KTError::cannotParseResponse()
{
    return {CannotParseResponse, QStringLiteral("The server's reply could not be read.")};
}

KTError KTError::badURL()
{
    return {BadURL, QStringLiteral("The address leaves the service the request was meant for.")};
}
