/*
 * Builds and runs the live class's quiz panel. Child widgets are created on first access and
 * placed by KTPlacement rules, which recompute the panel's rectangle from the container size and
 * the keypad's row count. layoutViews assembles them once, picks the keypad for the question type
 * and shows everything. Key releases arrive in pressClickerBtn, which keeps the answer in
 * m_strAnswer and the answer display. submitAnswer turns the displayed text into option ids or
 * text, posts it, and reports the verdict through a notification tagged with the panel's quiz
 * serial. Resize events of watched children reset their fonts.
 */
#include "KTAnswerView.h"

#include "KTAnswerSelectButton.h"
#include "KTColorEdgeTextField.h"
#include "platform/KTJsonValue.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QJsonObject>
#include <QLabel>
#include <cmath>

namespace {

// Title colour of every keypad key, applied again on each resize in frameDidChange.
const QColor kKeyTitleColor(74, 165, 255);

// Each panel gets a number one higher than the last one made, starting at 1, so a result
// notification can be matched to the panel that sent it.
quint64 nextQuizSerial()
{
    static quint64 serial = 0;
    return ++serial;
}

// The panel's size in its container: its width is fixed, its height follows from the rows.
struct PanelGeometry {
    double width = 0;
    double height = 0;
    QRectF rect;
};

// Example: a container 970 wide with 2 rows gives a panel width of 700 and a height of (56 + 42) /
// 117 × 700 ≈ 586.3, centred in the container.
PanelGeometry panelIn(const QSize &container, int rows)
{
    PanelGeometry g;
    g.width = container.width() * 70.0 / 97.0;
    // Without a keypad the panel keeps the height of a one-row keypad.
    const int r = rows > 0 ? rows : 1;
    g.height = (28.0 * r + 42.0) / 117.0 * g.width;
    g.rect = QRectF((container.width() - g.width) / 2, (container.height() - g.height) / 2, g.width, g.height);
    return g;
}

// The pipes' place by panel picture: k of the panel's height above its bottom, m of its
// width high.
void pipeFactors(const QString &image, double *k, double *m)
{
    // Names are compared exactly; any other picture, Live_ClickerBG1 included, takes the last
    // branch.
    if (image == QLatin1String("Live_ClickerBG4")) {
        *k = 1.0 / 12;
        *m = 7.0 / 30;
    } else if (image == QLatin1String("Live_ClickerBG2")) {
        *k = 2.0 / 15;
        *m = 7.0 / 30;
    } else if (image == QLatin1String("Live_ClickerBG3")) {
        *k = 0.1;
        *m = 13.0 / 60;
    } else {
        *k = 0.15;
        *m = 13.0 / 60;
    }
}

KTFitImageView *lazyImageView(QPointer<KTFitImageView> &slot, const QString &imageName)
{
    // The widget is made only once; since the slot is a QPointer, it empties if the widget is
    // deleted, and the next call then makes a new one.
    if (!slot)
        slot = new KTFitImageView(imageName);
    return slot;
}

QString clearTitle()
{
    // The clear key is recognised everywhere by this localized title, not by a tag, in both
    // pressClickerBtn and frameDidChange.
    return KTLocalizedString(QStringLiteral("ANSWER_CLEAR"));
}

} // namespace

const QString &KTAnswerView::answerStatusNotification()
{
    static const QString name = QStringLiteral("kNotification_answer_status");
    return name;
}

const QString &KTAnswerView::submitPath()
{
    static const QString path = QStringLiteral("/learn/api/v1/back/uerQuestionAnswer/insert");
    return path;
}

// A null model is replaced by an empty one, so the code below never needs to test m_model.
KTAnswerView::KTAnswerView(std::shared_ptr<KTAnswerModel> model)
    : m_model(model ? std::move(model) : std::make_shared<KTAnswerModel>()), m_quizSerial(nextQuizSerial())
{
}

// Fill-in always gets BG4; single choice gets BG2 from 4 options, else BG1. Any other type goes by
// count: 0 gives BG1, 3 gives BG2, 6 gives BG3.
QString KTAnswerView::clickerImageName(qint64 answertype, qint64 count)
{
    if (answertype == KTAnswerModel::kFillIn)
        return QStringLiteral("Live_ClickerBG4");
    if (answertype == KTAnswerModel::kSingleChoice)
        return count >= 4 ? QStringLiteral("Live_ClickerBG2") : QStringLiteral("Live_ClickerBG1");
    if (count >= -2 && count <= 2)
        return QStringLiteral("Live_ClickerBG1");
    if (count >= 3 && count <= 5)
        return QStringLiteral("Live_ClickerBG2");
    return QStringLiteral("Live_ClickerBG3");
}

// Single choice with 4 options gives (4 + 2) / 3 = 2 rows. Multiple choice with 3 gives 3 / 3 + 1
// = 2 rows, one more than single choice so the clear key has room; 6 gives 3. Fill-in always needs
// 4 rows for its twelve keys.
int KTAnswerView::keypadRows(qint64 answertype, qint64 count)
{
    if (answertype == KTAnswerModel::kFillIn)
        return 4;
    if (count < 1 || count > 6)
        return 0;
    if (answertype == KTAnswerModel::kSingleChoice)
        return int((count + 2) / 3);
    if (answertype == KTAnswerModel::kMultipleChoice)
        return int(count / 3 + 1);
    // Other types, and counts outside 1 to 6, get no keypad; panelIn then sizes the panel as for
    // one row.
    return 0;
}

QWidget *KTAnswerView::viewContainer()
{
    if (!m_viewContainer) {
        m_viewContainer = new QWidget;
        m_viewContainer->setObjectName(QStringLiteral("viewContainer"));
    }
    return m_viewContainer;
}

KTFitImageView *KTAnswerView::viewClickerLight()
{
    return lazyImageView(m_viewClickerLight, QStringLiteral("Live_Light"));
}

KTFitImageView *KTAnswerView::viewClickerContainer()
{
    if (!m_viewClickerContainer) {
        // The panel picture is chosen from the type and count when it is first made, so later
        // changes to the model do not change it.
        lazyImageView(m_viewClickerContainer, clickerImageName(m_model->answertype(), m_model->count()));
        // The panel holds the keys: clicks must reach them.
        m_viewClickerContainer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    return m_viewClickerContainer;
}

KTFitImageView *KTAnswerView::viewClickerContainerTitle()
{
    return lazyImageView(m_viewClickerContainerTitle, QStringLiteral("Live_Clicker_bg"));
}

KTFitImageView *KTAnswerView::viewClickerTubeLeft()
{
    return lazyImageView(m_viewClickerTubeLeft, QStringLiteral("Live_TubeLeft"));
}

KTFitImageView *KTAnswerView::viewClickerTubeRight()
{
    return lazyImageView(m_viewClickerTubeRight, QStringLiteral("Live_TubeRight"));
}

KTButton *KTAnswerView::btnSubmit()
{
    if (!m_btnSubmit) {
        m_btnSubmit = new KTButton;
        m_btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
        m_btnSubmit->setFlat(true);
        m_btnSubmit->setImage(KTImage::named(QStringLiteral("Live_ClickerSubmit")));
        // Every click reaches submitAnswer, which ignores presses while a submit is in flight.
        connect(m_btnSubmit, &QPushButton::clicked, this, &KTAnswerView::submitAnswer);
    }
    return m_btnSubmit;
}

QLabel *KTAnswerView::txtTitle()
{
    if (!m_txtTitle) {
        m_txtTitle = new QLabel(KTLocalizedString(QStringLiteral("ANSWER_SELECTOR")));
        m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
        m_txtTitle->setAlignment(Qt::AlignCenter);
        KTViewStyle::setTextColor(m_txtTitle, Qt::white);
    }
    return m_txtTitle;
}

KTColorEdgeTextField *KTAnswerView::txtAnswer()
{
    if (!m_txtAnswer) {
        m_txtAnswer = new KTColorEdgeTextField(Qt::white, QColor(74, 165, 255), 3);
        m_txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
        m_txtAnswer->setAlignment(Qt::AlignCenter);
    }
    return m_txtAnswer;
}

QWidget *KTAnswerView::viewWrapContainer()
{
    if (!m_viewWrapContainer)
        m_viewWrapContainer = new QWidget;
    return m_viewWrapContainer;
}

QWidget *KTAnswerView::viewInsideTop()
{
    if (!m_viewInsideTop)
        m_viewInsideTop = new QWidget;
    return m_viewInsideTop;
}

QWidget *KTAnswerView::viewInsideBottom()
{
    if (!m_viewInsideBottom) {
        m_viewInsideBottom = new QWidget;
        m_viewInsideBottom->setObjectName(QStringLiteral("viewInsideBottom"));
    }
    return m_viewInsideBottom;
}

void KTAnswerView::layoutViews()
{
    KTBaseView::layoutViews();
    // Attaching again re-places the same views; the keypad is made once.
    if (m_built)
        return;
    m_built = true;

    const qint64 kind = m_model->answertype();
    const int rows = keypadRows(kind, m_model->count());
    double k = 0;
    double m = 0;
    // k and m come from the picture actually made, and are copied by value into the pipe rules
    // below.
    pipeFactors(viewClickerContainer()->imageName(), &k, &m);

    QWidget *container = viewContainer();
    container->setParent(contentView());
    KTPlacement::place(container, KTPlacement::fill());

    // Every rule recomputes panelIn from the container's current size, so the panel and the pieces
    // placed around it move together on resize.
    auto panelRule = [rows](const QSize &c) { return panelIn(c, rows).rect.toRect(); };
    viewClickerContainer()->setParent(container);
    KTPlacement::place(viewClickerContainer(), panelRule);

    viewWrapContainer()->setParent(viewClickerContainer());
    KTPlacement::place(viewWrapContainer(), KTPlacement::fill());

    // The wrap is as wide as the panel (W) and as high (H).
    viewInsideTop()->setParent(viewWrapContainer());
    // With W = 700 and H ≈ 586.3, the top strip starts 14.7 down and is 163.3 high.
    KTPlacement::place(viewInsideTop(), [](const QSize &c) {
        return QRectF(0, c.height() / 40.0, c.width(), c.width() * 7.0 / 30).toRect();
    });
    viewClickerContainerTitle()->setParent(viewInsideTop());
    viewClickerContainerTitle()->installEventFilter(this);
    KTPlacement::place(viewClickerContainerTitle(), [this](const QSize &c) {
        // The plate's height is an eighth of the panel's width, which viewInsideTop shares.
        const double h = viewInsideTop()->width() / 8.0;
        // The plate is 2.8 times as wide as it is high: for W = 700, h is 87.5 and the plate is
        // 245 wide, centred in the top strip.
        return QRectF((c.width() - 2.8 * h) / 2, (c.height() - h) / 2, 2.8 * h, h).toRect();
    });
    txtTitle()->setParent(viewClickerContainerTitle());
    txtTitle()->installEventFilter(this);
    KTPlacement::place(txtTitle(), [this](const QSize &c) {
        // The label's height follows its font; it leaves 5 pixels at each side, and its width
        // never goes below 0.
        const int h = txtTitle()->sizeHint().height();
        return QRect(5, (c.height() - h) / 2, qMax(0, c.width() - 10), h);
    });

    // With no keypad, viewInsideBottom is never made, and no keys exist to fill m_keys or
    // m_arrAnswerBtn.
    if (rows > 0) {
        viewInsideBottom()->setParent(viewWrapContainer());
        KTPlacement::place(viewInsideBottom(), [](const QSize &c) {
            // The bottom area starts below the top strip plus a gap of W/60: for W = 700 and H ≈
            // 586.3, that is 14.7 + 163.3 + 11.7 ≈ 189.7.
            const double top = c.height() / 40.0 + c.width() * 7.0 / 30 + c.width() / 60.0;
            return QRectF(0, top, c.width(), c.height() - top).toRect();
        });
        if (kind == KTAnswerModel::kSingleChoice)
            singleSelectionLayout();
        else if (kind == KTAnswerModel::kMultipleChoice)
            mutableSelectionLayout();
        else if (kind == KTAnswerModel::kFillIn)
            fillInSelectionLayout();
    }

    viewClickerLight()->setParent(container);
    viewClickerLight()->installEventFilter(this);
    KTPlacement::place(viewClickerLight(), [rows](const QSize &c) {
        const PanelGeometry g = panelIn(c, rows);
        const double w = 0.7 * g.width;
        const double h = w * 8.0 / 21;
        // The light is centred over the panel and its bottom touches the panel's top: for W = 700
        // it is 490 wide and 186.7 high.
        return QRectF(g.rect.center().x() - w / 2, g.rect.top() - h, w, h).toRect();
    });
    txtAnswer()->setParent(viewClickerLight());
    txtAnswer()->installEventFilter(this);
    KTPlacement::place(txtAnswer(), [this](const QSize &c) {
        const QSize s = txtAnswer()->sizeHint();
        return QRect((c.width() - s.width()) / 2, (c.height() - s.height()) / 2, s.width(), s.height());
    });

    btnSubmit()->setParent(container);
    btnSubmit()->installEventFilter(this);
    // The submit font here uses the button's height at build time; frameDidChange sets it again on
    // each resize.
    KTButtonCustom::setTitle(btnSubmit(), KTLocalizedString(QStringLiteral("ANSWER_SUBMIT")),
                             KTViewStyle::systemFont(btnSubmit()->height() / 2.0), Qt::white);
    KTPlacement::place(btnSubmit(), [rows](const QSize &c) {
        const PanelGeometry g = panelIn(c, rows);
        const double w = g.width * 7.0 / 15;
        // For W = 700 the submit button is 326.7 wide and 140 high, 23.3 below the panel.
        return QRectF(g.rect.center().x() - w / 2, g.rect.bottom() + g.width / 30, w, g.width / 5).toRect();
    });

    viewClickerTubeLeft()->setParent(container);
    // Each pipe is 0.3 W wide, inset 0.05 W from its side of the panel, with its top k·H above the
    // panel's bottom and a height of m·W.
    KTPlacement::place(viewClickerTubeLeft(), [rows, k, m](const QSize &c) {
        const PanelGeometry g = panelIn(c, rows);
        return QRectF(g.rect.left() + 0.05 * g.width, g.rect.bottom() - k * g.height, 0.3 * g.width, m * g.width)
            .toRect();
    });
    viewClickerTubeRight()->setParent(container);
    KTPlacement::place(viewClickerTubeRight(), [rows, k, m](const QSize &c) {
        const PanelGeometry g = panelIn(c, rows);
        return QRectF(g.rect.right() - 0.05 * g.width - 0.3 * g.width, g.rect.bottom() - k * g.height,
                      0.3 * g.width, m * g.width)
            .toRect();
    });

    // Widgets parented to an already visible widget stay hidden until shown, so each child is
    // shown explicitly.
    for (QWidget *w : container->findChildren<QWidget *>())
        w->show();
    container->show();
}

KTAnswerSelectButton *KTAnswerView::makeKey(const QString &title, int row, int column, bool fillsImage,
                                            double widthFactor)
{
    auto *key = new KTAnswerSelectButton(title, viewInsideBottom());
    key->setFillsImage(fillsImage);
    key->installEventFilter(this);
    connect(key, &KTAnswerSelectButton::keyReleased, this, &KTAnswerView::pressClickerBtn);
    // Columns 0 and 2 keep 0.1 W from the edges and column 1 is centred. Rows 0 to 2 start every
    // 7/30 W, and row 3 starts at 41/60 W. For W = 700 a key is 151.7 by 105, and row 3 starts at
    // 478.3.
    KTPlacement::place(key, [row, column, widthFactor](const QSize &c) {
        const double w = c.width();
        const double keyWidth = widthFactor * w;
        double x = 0.1 * w;
        if (column == 1)
            x = (w - keyWidth) / 2;
        else if (column == 2)
            x = w - 0.1 * w - keyWidth;
        const double top = row < 3 ? row * 7.0 / 30 * w : 41.0 / 60 * w;
        return QRectF(x, top, keyWidth, 0.15 * w).toRect();
    });
    // m_keys holds every key (options, clear and digits); m_arrAnswerBtn holds only the option
    // keys.
    m_keys.append(key);
    return key;
}

bool KTAnswerView::makeOptionKeys(bool fillsImage, bool widerD)
{
    const qint64 count = m_model->count();
    if (count < 1 || count > 6)
        return false;
    const QList<qint64> ids = m_model->optionids();
    // An option the quiz gives no id for cannot be answered, so it gets no key.
    const int made = int(qMin<qint64>(count, ids.size()));
    for (int i = 0; i < made; ++i) {
        // With 4 or 5 options "D" shares its row with the clear key and is a little wider.
        const double width = (widerD && i == 3 && (count == 4 || count == 5)) ? 7.0 / 30 : 13.0 / 60;
        // Option i goes to row i / 3 and column i % 3: "E" (i = 4) sits in row 1, column 1.
        auto *key = makeKey(QString(QChar('A' + i)), i / 3, i % 3, fillsImage, width);
        key->setTag(ids.at(i));
        m_arrAnswerBtn.append(key);
    }
    return true;
}

void KTAnswerView::singleSelectionLayout()
{
    // Single-choice keys stretch their pictures and get no clear key, since each press replaces
    // the shown answer.
    makeOptionKeys(true, false);
}

void KTAnswerView::mutableSelectionLayout()
{
    if (!makeOptionKeys(false, true))
        return;
    const qint64 count = m_model->count();
    // The clear key takes the place after the last option; with 6 options a row of its own.
    int row = 0;
    int column = 0;
    // Example: 4 options fill A B C / D, so the clear key goes to row 1, column 1, beside the
    // wider D.
    switch (count) {
    case 1: column = 1; break;
    case 2: column = 2; break;
    case 3: row = 1; column = 0; break;
    case 4: row = 1; column = 1; break;
    case 5: row = 1; column = 2; break;
    default: row = 2; column = 0; break;
    }
    // The clear key stays out of m_arrAnswerBtn, so composedAnswerIds never turns it into an id.
    auto *clear = makeKey(clearTitle(), row, column, false, 13.0 / 60);
    clear->setTag(-1);
}

void KTAnswerView::fillInSelectionLayout()
{
    const QStringList titles{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                             QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                             QStringLiteral("0"), QStringLiteral("."), clearTitle()};
    // The digits fill rows of three in keypad order; the last row holds 0, the decimal point and
    // the clear key. None of these keys gets a tag.
    for (int i = 0; i < titles.size(); ++i)
        makeKey(titles.at(i), i / 3, i % 3, true, 13.0 / 60);
}

void KTAnswerView::pressClickerBtn(KTAnswerSelectButton *key)
{
    if (!key)
        return;
    const QString title = key->text();
    const bool isClear = title == clearTitle();
    switch (m_model->answertype()) {
    case KTAnswerModel::kSingleChoice:
        // Single choice replaces the shown letter and leaves m_strAnswer untouched.
        txtAnswer()->setText(title);
        break;
    case KTAnswerModel::kMultipleChoice:
        if (isClear) {
            m_strAnswer.clear();
            txtAnswer()->setText(QString());
        } else if (!m_strAnswer.contains(title)) {
            m_strAnswer.append(title);
            txtAnswer()->setText(m_strAnswer);
        }
        break;
    case KTAnswerModel::kFillIn:
        if (isClear) {
            m_strAnswer.clear();
            txtAnswer()->setText(QString());
        } else {
            // Every press is appended, repeats included: "1", "." and "5" show "1.5".
            m_strAnswer.append(title);
            txtAnswer()->setText(m_strAnswer);
        }
        break;
    default:
        break;
    }
}

QString KTAnswerView::composedAnswerIds() const
{
    // The answer is read from the display, not from m_strAnswer; with no display made yet, it is
    // empty.
    const QString shown = m_txtAnswer ? m_txtAnswer->text() : QString();
    if (m_model->answertype() == KTAnswerModel::kSingleChoice) {
        for (KTAnswerSelectButton *key : m_arrAnswerBtn) {
            // The shown letter is matched back to its key's option id; with no match the result is
            // an empty string.
            if (key->text() == shown)
                return QString::number(key->tag());
        }
        return QString();
    }
    QStringList ids;
    for (KTAnswerSelectButton *key : m_arrAnswerBtn) {
        // Ids follow key order, not press order: "CA" shown, with A = 11 and C = 13, gives
        // "11,13".
        if (shown.contains(key->text()))
            ids << QString::number(key->tag());
    }
    return ids.join(QLatin1Char(','));
}

void KTAnswerView::submitAnswer()
{
    const QString shown = m_txtAnswer ? m_txtAnswer->text() : QString();
    // One answer at a time: a second press before the reply would send it twice.
    if (shown.isEmpty() || m_submitting)
        return;
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    // With no client nothing is sent and m_submitting stays false, so the next press tries again.
    if (!client)
        return;

    const qint64 kind = m_model->answertype();
    QVariantMap body{{QStringLiteral("lessonId"), m_model->lessonid()},
                     {QStringLiteral("questionId"), m_model->questionid()},
                     {QStringLiteral("userId"), KTUserModel::sharedInstance().id()}};
    // Choice questions send "optionIds". Fill-in sends the shown text as "optionText", and any
    // other type sends an empty "optionText".
    if (kind == KTAnswerModel::kSingleChoice || kind == KTAnswerModel::kMultipleChoice)
        body.insert(QStringLiteral("optionIds"), composedAnswerIds());
    else
        body.insert(QStringLiteral("optionText"), kind == KTAnswerModel::kFillIn ? shown : QString());

    // The flag is set only after every early return, so a press that sends nothing never blocks
    // later ones.
    m_submitting = true;
    // The serial is copied into both callbacks, so their notifications name the sending panel even
    // after it is gone.
    const quint64 serial = m_quizSerial;
    QPointer<KTAnswerView> self(this);
    // No context: the result of an answer still shows when its panel has closed meanwhile.
    client->POST(
        submitPath(), body,
        [self, serial](const QJsonValue &data) {
            // The flag is reset only if the panel still exists; the verdict is posted either way.
            if (self)
                self->m_submitting = false;
            const QJsonValue correct = data.toObject().value(QLatin1String("correctStatus"));
            // Without a verdict the answer is neither right nor wrong.
            const bool known = correct.isDouble() || (correct.isString() && !correct.toString().trimmed().isEmpty());
            // Example: 1 or "1" is a known verdict and is converted; a null, missing or blank
            // "correctStatus" gives kStatusUnknown.
            const int status = known ? KTJsonValue::toInt(correct) : kStatusUnknown;
            KTNotificationCenter::defaultCenter().post(
                answerStatusNotification(), {},
                QVariantMap{{QStringLiteral("status"), status}, {QStringLiteral("quiz"), serial}});
        },
        [self, serial](int, const QString &message, const KTError &) {
            // The panel stays open after a failure, so the student can send again.
            if (self)
                self->m_submitting = false;
            KTNotificationCenter::defaultCenter().post(answerStatusNotification(), {},
                                                       QVariantMap{{QStringLiteral("status"), kStatusFailed},
                                                                   {QStringLiteral("message"), message.isNull() ? QString() : message},
                                                                   {QStringLiteral("quiz"), serial}});
        },
        {});
}

bool KTAnswerView::eventFilter(QObject *watched, QEvent *event)
{
    // frameDidChange runs before the base class sees the event, and the event is passed on to it
    // either way.
    if (event->type() == QEvent::Resize)
        frameDidChange(watched);
    return KTBaseView::eventFilter(watched, event);
}

void KTAnswerView::frameDidChange(QObject *object)
{
    if (auto *key = qobject_cast<KTAnswerSelectButton *>(object)) {
        // A key's title is half its height, or 0.4 of it for the clear key.
        const double factor = key->text() == clearTitle() ? 0.4 : 0.5;
        KTButtonCustom::setTitle(key, key->text(), KTViewStyle::systemFont(key->height() * factor), kKeyTitleColor);
    } else if (object == m_btnSubmit) {
        KTButtonCustom::setTitle(m_btnSubmit, m_btnSubmit->text(), KTViewStyle::systemFont(m_btnSubmit->height() * 0.4),
                                 Qt::white);
    } else if (object == m_txtTitle || object == m_viewClickerContainerTitle) {
        // The plate's height is used whether the plate or the label resized, so both events give
        // the same font. Japanese uses a third of the plate instead of half.
        const double plate = viewClickerContainerTitle()->height();
        const double factor = KTLanguageManager::sharedInstance().currentLanguage() == KTLanguageManager::Japanese ? 0.33 : 0.5;
        if (!m_txtTitle)
            return;
        m_txtTitle->setFont(KTViewStyle::systemFont(plate * factor));
    } else if (object == m_txtAnswer || object == m_viewClickerLight) {
        if (!m_txtAnswer)
            return;
        // The answer's font is half the light's height, whichever of the two resized.
        m_txtAnswer->setFont(KTViewStyle::systemFont(viewClickerLight()->height() * 0.5, true));
    }
}
