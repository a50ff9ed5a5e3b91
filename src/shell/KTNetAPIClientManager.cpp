/*
 * Keeps one default REST client for the whole process. Replacing it lets the old client finish its
 * pending requests before it deletes itself.
 */
#include "KTNetAPIClientManager.h"

#include <QCoreApplication>

KTNetAPIClientManager &KTNetAPIClientManager::sharedInstance()
{
    static KTNetAPIClientManager manager;
    return manager;
}

void KTNetAPIClientManager::setDefaultClientWithBaseURL(const QUrl &baseURL)
{
    if (m_defaultClient)
        m_defaultClient->deleteWhenIdle();
    m_defaultClient = new KTNetAPIClient(baseURL, QCoreApplication::instance());
}
