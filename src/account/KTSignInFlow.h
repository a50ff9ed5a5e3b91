#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class QJsonObject;

// A sign-in: the sessions request with the fields the student typed, then the server-side
// set-up. Only when both succeed are the user and the account remembered and the user logged
// in to the video-meeting service; a failed set-up forgets the token the sign-in handed out.
// One sign-in at a time: a sign-in asked for while one runs is ignored. Replies are dropped
// with the flow.
class KTSignInFlow : public QObject {
    Q_OBJECT
public:
    explicit KTSignInFlow(QObject *parent = nullptr);

    // `fields` are the account with a password or a captcha; `account` is what is remembered.
    void signIn(const QVariantMap &fields, const QString &account);
    bool isSigningIn() const { return m_signingIn; }

signals:
    // The user is remembered and logged in to the video-meeting service.
    void signedIn();
    // `message` is the server's text, null when it gave none (a time-out, no connection).
    void failed(const QString &message);

private:
    void runSetUp(const QJsonObject &userData, const QString &account);
    void fail(const QString &message);

    bool m_signingIn = false;
};
