#pragma once

#include "KTPreviewHoverView.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class KTFitImageView;

// One tile of the material grid: the type's icon, the material's name (two lines at most)
// and, once the material has been opened, the "previewed" badge in the top right corner.
class KTPreviewItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 132;
    static constexpr int kHeight = 150;

    explicit KTPreviewItem(QWidget *parent = nullptr);

    void setIconName(const QString &imageName);
    QString iconName() const;
    void setName(const QString &name);
    QString name() const;
    void setPreviewed(bool previewed);
    bool isPreviewedShown() const;

    KTPreviewHoverView *contentView() const { return m_contentView; }
    QLabel *txtName() const { return m_txtName; }
    QWidget *statusView() const { return m_statusView; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<KTPreviewHoverView> m_contentView;
    QPointer<KTFitImageView> m_previewImageView;
    QPointer<QLabel> m_txtName;
    QPointer<QWidget> m_statusView;
    QPointer<KTFitImageView> m_statusImageView;
    QString m_name;
};
