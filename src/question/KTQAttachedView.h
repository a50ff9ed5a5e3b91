#pragma once

#include "question/KTQClickableView.h"

class QLabel;

// The attachment chip: a file-type icon and the file name. A click announces the file through
// "kNotification_qDisplay" with its address, its kind and, for a known kind, its name.
class KTQAttachedView : public KTQClickableView {
    Q_OBJECT
public:
    KTQAttachedView(const QString &name, const QString &url, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    // A web address, or "file://" and the path of a picked file as the student sees it.
    QString url() const { return m_url; }
    // 1 ppt, 2 xls, 3 doc, 4 pdf, 5 mp3, 6 mp4, 0 anything else.
    qint64 type() const { return m_type; }

    // The kind and icon name of a file name's extension, compared without regard to case, so
    // "NOTES.PDF" is a PDF document.
    static qint64 typeForName(const QString &name);
    static QString iconForType(qint64 type);

protected:
    QVariantMap displayInfo() const override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_name;
    QString m_url;
    qint64 m_type = 0;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
};
