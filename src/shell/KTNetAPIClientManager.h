#pragma once

#include "KTNetAPIClient.h"

#include <QPointer>

// Holds the default REST client for the whole run.
class KTNetAPIClientManager {
public:
    static KTNetAPIClientManager &sharedInstance();

    // Makes a new client for `baseURL` the default one. The client it replaces finishes its
    // pending requests (their callbacks still run) and then goes away.
    void setDefaultClientWithBaseURL(const QUrl &baseURL);
    // Null before the first setDefaultClientWithBaseURL.
    KTNetAPIClient *defaultClient() const { return m_defaultClient; }

private:
    // The application object owns the client, so it is gone before Qt's networking shuts down.
    QPointer<KTNetAPIClient> m_defaultClient;
};
