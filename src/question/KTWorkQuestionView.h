#pragma once

#include "question/KTQOpitionsView.h"
#include "question/KTQRecordViewControllerDelegate.h"
#include "question/KTWorkQuestionViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class KTWorkSerialButton;
class KTQTypeView;
class KTQImageView;
class KTQAttachedView;
class KTQAnswerContainerView;
class KTQAudioPlayerView;
class QLabel;
class QPushButton;
class QScrollArea;

// The page of one homework question inside the homework screen, built by kind (single,
// multiple, true or false, fill-in, comprehensive) from the records its number button holds.
// It writes the student's choices, text and media into the button and sends no request.
//
// The screen makes one page per shown question, sets itself as delegate and puts the page
// into its question area; the page builds itself when it first gets a parent, with the
// width handed over here, and lays itself out again whenever its width, an answer text or
// the answer's media change.
class KTWorkQuestionView : public QWidget, public KTQOpitionsViewDelegate, public KTQRecordViewControllerDelegate {
    Q_OBJECT
public:
    KTWorkQuestionView(KTWorkSerialButton *btnSelected, double frameWidth, QWidget *parent = nullptr);
    ~KTWorkQuestionView() override;

    KTWorkSerialButton *btnSelected() const { return m_btnSelected; }
    KTWorkQuestionViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTWorkQuestionViewDelegate *delegate) { m_delegate = delegate; }

    // The localized name of a question kind; empty for kinds without one.
    static QString stringWithType(qint64 type);
    // "A" to "T" for positions 0 to 19, else empty.
    static QString opitionStart(qint64 index);

    double initialWidth() const { return m_initialWidth; }
    // Section heights of the last layout pass; a section not shown is 0. The document (the
    // whole content in the scroll view) is `documentHeight`.
    double documentHeight() const { return m_height; }
    double infoHeight() const { return m_infoHeight; }
    double opitionsHeight() const { return m_opitionsHeight; }
    double analysisHeight() const { return m_analysisHeight; }
    double rankHeight() const { return m_rankHeight; }
    double fillInAnswerHeight() const { return m_fillInAnswerHeight; }
    double comprehensiveHeight() const { return m_comprehensiveHeight; }

    // Computes every section height for the width `width`.
    void calculateHeight(double width);
    // The height a wrapping text of the system font of 12 needs at `width`.
    static double heightForTextFieldLayerWidth(double width, const QString &text);

    // The page that shows the question of `button` now, if any. A file dialog or a recorder
    // opened from a page answers after a while, and by then a saved answer may have brought
    // a new page for the same question: the answer goes to the page this returns.
    static KTWorkQuestionView *currentPageFor(const KTWorkSerialButton *button);
    // Whether the comprehensive answer takes media now: not yet saved, or reopened for editing,
    // and the page not made read-only (its answer is on its way).
    bool acceptsMedia() const;

    // Comprehensive answers: pick files, record, remove one medium, edit a saved answer again.
    // The file dialog opens without waiting; the files chosen go to addPickedFiles of the page
    // that shows this question by then, or the student is told they were not added.
    void selectImage();
    void addPickedFiles(const QList<QUrl> &files);
    // Stops the clips, asks for the microphone and opens the voice recorder, or the alert
    // that the microphone is refused.
    void displayRecordAudioView();
    void showMicrophoneAlert();
    // A recording that this page cannot keep (the answer is saved and not reopened, or it
    // holds 9 media already) is removed from the data folder and the student is told.
    void saveReord(const QString &path) override;
    void closeRecord() override {}
    void deleteMedium(QWidget *medium);
    void editComprehensiveAnswer();
    // Shows the tip that an answer takes at most 9 media, and returns at once.
    void displayTipsWindow();

    // The page's widgets, for the screen's tests and for looking at the page.
    QScrollArea *questionScrollView() const { return m_questionScrollView; }
    QWidget *viewQuestion() const { return m_viewQuestion; }
    QWidget *viewQInfo() const { return m_viewQInfo; }
    QWidget *viewQOpitions() const { return m_viewQOpitions; }
    QWidget *viewAnalysis() const { return m_viewAnalysis; }
    QWidget *viewFillInAnswer() const { return m_viewFillInAnswer; }
    QWidget *viewComprehensiveScore() const { return m_viewComprehensiveScore; }
    QWidget *viewComprehensiveAnswer() const { return m_viewComprehensiveAnswer; }
    KTQAnswerContainerView *viewTxtFillInAnswerContainer() const { return m_viewTxtFillInAnswerContainer; }
    KTQAnswerContainerView *viewComprehensiveAnswerContainer() const { return m_viewComprehensiveAnswerContainer; }
    QPushButton *btnSelectImage() const { return m_btnSelectImage; }
    QPushButton *btnSelectAudio() const { return m_btnSelectAudio; }
    QPushButton *btnEdit() const { return m_btnEdit; }
    QLabel *txtQInfo() const { return m_txtQInfo; }
    const QList<KTQImageView *> &arrImageView() const { return m_arrImageView; }
    const QList<KTQAttachedView *> &arrAttachedView() const { return m_arrAttachedView; }
    const QList<KTQOpitionsView *> &arrOpitionView() const { return m_arrOpitionView; }
    const QStringList &arrOpitionIds() const { return m_arrOpitionIds; }
    const QList<KTQImageView *> &arrRankImage() const { return m_arrRankImage; }
    const QList<KTQImageView *> &arrComprehensiveImage() const { return m_arrComprehensiveImage; }
    const QList<KTQAttachedView *> &arrComprehensiveAttachedView() const { return m_arrComprehensiveAttachedView; }
    const QList<KTQAudioPlayerView *> &arrAudioPlayerView() const { return m_arrAudioPlayerView; }

    // Runs the layout pass now instead of on the next turn of the event loop.
    void layoutNow();
    // Number of pictures, clips and files of the comprehensive answer shown.
    int mediaCount() const;

    void saveOpitionId(const QString &opitionId, int type) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutViews();
    void setNeedsLayout();
    void relayout();
    void buildTeacherBox();
    void buildInfoBox();
    void buildOptions();
    void buildFillIn();
    void buildAnalysis();
    void buildComprehensive();
    QWidget *makeBox();
    QLabel *makeTitle(QWidget *parent, const QString &key);
    QLabel *makeIcon(QWidget *parent, const QString &image);
    QLabel *makeMark(QWidget *parent, bool right);
    KTQImageView *addAnswerPicture(const QUrl &url);
    KTQAudioPlayerView *addAnswerClip(const QUrl &url);
    KTQAttachedView *addAnswerChip(const QString &name, const QString &url);
    void giveDeleteButton(QWidget *medium);
    void mediaChanged();
    bool answerEditable() const;
    double currentWidth() const;
    QString kindName() const;

    QPointer<KTWorkSerialButton> m_btnSelected;
    KTWeakDelegate<KTWorkQuestionViewDelegate> m_delegate;
    double m_initialWidth = 0;
    double m_height = 0;
    double m_infoHeight = 0;
    double m_opitionsHeight = 0;
    double m_analysisHeight = 0;
    double m_rankHeight = 0;
    double m_fillInAnswerHeight = 0;
    double m_comprehensiveHeight = 0;
    bool m_built = false;
    bool m_layoutPending = false;
    bool m_checkingMicrophone = false;

    QScrollArea *m_questionScrollView = nullptr;
    QWidget *m_viewQuestion = nullptr;
    QWidget *m_viewQInfo = nullptr;
    KTQTypeView *m_viewQType = nullptr;
    QLabel *m_txtQInfo = nullptr;
    QWidget *m_viewQOpitions = nullptr;
    QWidget *m_viewAnalysis = nullptr;
    QLabel *m_txtAnalysis = nullptr;
    QWidget *m_viewFillInAnswer = nullptr;
    KTQAnswerContainerView *m_viewTxtFillInAnswerContainer = nullptr;
    QWidget *m_viewComprehensiveScore = nullptr;
    QWidget *m_viewTxtRemarkContainer = nullptr;
    QLabel *m_txtReamrk = nullptr;
    QWidget *m_viewComprehensiveAnswer = nullptr;
    QLabel *m_txtComprehensiveTitle = nullptr;
    QPushButton *m_btnSelectImage = nullptr;
    QPushButton *m_btnSelectAudio = nullptr;
    QPushButton *m_btnEdit = nullptr;
    KTQAnswerContainerView *m_viewComprehensiveAnswerContainer = nullptr;

    QLabel *m_viewFillInImage = nullptr;
    QLabel *m_txtFillInTitle = nullptr;
    QLabel *m_fillInBadge = nullptr;
    QLabel *m_viewAnalysisImage = nullptr;
    QLabel *m_txtAnalysisTitle = nullptr;
    QWidget *m_viewTxtAnalysisContainer = nullptr;
    QLabel *m_viewComprehensiveAnswerImage = nullptr;
    QLabel *m_viewRemark = nullptr;
    QWidget *m_rankView = nullptr;
    QList<QPair<QLabel *, KTQOpitionsView *>> m_marks;
    QList<QPushButton *> m_arrBtnDelete;

    QList<KTQImageView *> m_arrImageView;
    QList<KTQAttachedView *> m_arrAttachedView;
    QList<KTQOpitionsView *> m_arrOpitionView;
    QStringList m_arrOpitionIds;
    QList<KTQImageView *> m_arrRankImage;
    QList<KTQImageView *> m_arrComprehensiveImage;
    QList<KTQAttachedView *> m_arrComprehensiveAttachedView;
    QList<KTQAudioPlayerView *> m_arrAudioPlayerView;
};
