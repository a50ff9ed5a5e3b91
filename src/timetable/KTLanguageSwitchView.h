#pragma once

#include "shell/KTBaseView.h"
#include "timetable/KTLanguageSwitchViewDelegate.h"

#include <QList>
#include <QMap>
#include <QPointer>

class QLabel;
class QPushButton;

// The interface-language switch of the timetable's header: "简体中文 / 日本語 / English", the
// language in use in bold. A click on another name makes it the interface language, stores it
// and tells the delegate. Every size inside follows the switch's height.
class KTLanguageSwitchView : public KTBaseView {
    Q_OBJECT
public:
    static constexpr double kBoxWidthByHeight = 8.4;
    static constexpr double kBoldFontByHeight = 0.61;
    static constexpr double kRegularFontByHeight = 0.56;
    static constexpr double kSeparatorWidth = 0.08;
    static constexpr int kSeparatorTagBase = 1000;

    quint64 language() const { return m_language; }
    // Chooses a language: nothing when it is the one shown; otherwise restyles the names,
    // stores the language as the interface language and tells the delegate.
    void setLanguage(quint64 language);

    KTLanguageSwitchViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTLanguageSwitchViewDelegate *delegate) { m_delegate = delegate; }

    // Language code -> its name, the same in every interface language.
    const QMap<quint64, QString> &optionDictionary();
    // The language buttons in the order of their codes (made by the first layout).
    const QList<QPushButton *> &buttonArray() const { return m_buttonArray; }
    // The box that holds names and separators (null before the first layout).
    QWidget *box() const { return m_box; }

    void e__action(QPushButton *button);

protected:
    friend class KTBaseView;
    explicit KTLanguageSwitchView(QWidget *parent = nullptr);
    void layoutViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButton(QPushButton *button);
    void frameDidChange(QPushButton *button);
    QWidget *separatorBefore(quint64 code) const;

    quint64 m_language = 0;
    KTWeakDelegate<KTLanguageSwitchViewDelegate> m_delegate;
    QMap<quint64, QString> m_optionDictionary;
    QList<QPushButton *> m_buttonArray;
    QPointer<QWidget> m_box;
};
