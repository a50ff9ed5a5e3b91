#pragma once

#include <QObject>
#include <QString>

// Sending a sign-in captcha: the mobile number on the typed account is looked up, then a
// captcha is sent to that number. Replies are dropped with the flow.
class KTCaptchaFlow : public QObject {
    Q_OBJECT
public:
    explicit KTCaptchaFlow(QObject *parent = nullptr);

    // `account` as the student typed it (not empty).
    void send(const QString &account);
    bool isSending() const { return m_sending; }

signals:
    // The captcha is on its way to the account's number.
    void sent();
    // The account has no number: nothing was sent, and there is nothing to tell.
    void noMobile();
    // `message` is the server's text, null when it gave none.
    void failed(const QString &message);

private:
    void fail(const QString &message);

    bool m_sending = false;
};
