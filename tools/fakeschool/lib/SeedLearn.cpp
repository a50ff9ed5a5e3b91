/*
 * Builds the seeded homework and course-preview records as JSON objects shaped like the service's
 * replies. seedHomeworks walks a fixed table of works, finds each one's lesson by id and hands it
 * to homework(), which joins questions(), the answers from fullAnswers() chosen by the work's
 * state, and check() entries for the checked state. seedPreviews walks its own table and gives
 * each found lesson a record holding up to nine materials made by item(). Every id is computed
 * from the work or lesson id, and every time from the lesson's begin or end, so the output follows
 * the lessons passed in.
 */
#include "Seed.h"

namespace fake::seed {

namespace {

// Used as the author ("createMan") and teacher name of every homework record, user work and check.
const QString kTeacherName = QStringLiteral("王老师");

// Returns a pointer into `lessons`, valid only while that list is unchanged; it is null when no
// lesson has the id, and the seeders then skip that row.
const Lesson *find(const QList<Lesson> &lessons, qint64 id)
{
    for (const Lesson &l : lessons)
        if (l.id == id)
            return &l;
    return nullptr;
}

// correctStatus is 1 for a right option and 0 otherwise; questionId ties the option back to its
// question.
QJsonObject option(qint64 id, qint64 questionId, const QString &text, bool correct)
{
    return QJsonObject{{QStringLiteral("correctStatus"), correct ? 1 : 0},
                       {QStringLiteral("description"), text},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("questionId"), questionId}};
}

// One question of each kind: 0 single choice, 1 multiple choice, 2 true or false,
// 3 fill-in, 8 comprehensive. Question ids are the work id times 10 plus the number.
QJsonArray questions(qint64 workId, const Links &links)
{
    // For work 7000000201, qid(3) is 70000002013; answer() rebuilds the same number as workId * 10
    // + n, so the two must stay in step.
    auto qid = [workId](int n) { return workId * 10 + n; };
    // This leaves room for ten options per question: for work 7000000201, oid(2, 3) is
    // 700000020100 + 23 = 700000020123, and fullAnswers writes the same numbers back as optionIds
    // text.
    auto oid = [workId](int n, int k) { return workId * 100 + n * 10 + k; };
    // Builds the shape every question shares; attachments and image start empty and are set
    // afterwards only on the questions that need them.
    auto question = [&](int n, int type, const QString &text, const QJsonArray &options, const QString &analysis) {
        return QJsonObject{{QStringLiteral("analysis"), analysis},
                           {QStringLiteral("attachFileList"), QJsonArray{}},
                           {QStringLiteral("attribute"), 0},
                           {QStringLiteral("description"), text},
                           {QStringLiteral("id"), qid(n)},
                           {QStringLiteral("imageUrls"), QString()},
                           {QStringLiteral("knowledgePoints"), QStringLiteral("课堂练习")},
                           {QStringLiteral("level"), 1},
                           {QStringLiteral("optionList"), options},
                           {QStringLiteral("organizationId"), 1001},
                           {QStringLiteral("type"), type}};
    };
    QJsonObject single = question(1, 0, QStringLiteral("“床前明月光”的下一句是？"),
                                  {option(oid(1, 1), qid(1), QStringLiteral("疑是地上霜"), true),
                                   option(oid(1, 2), qid(1), QStringLiteral("举头望明月"), false),
                                   option(oid(1, 3), qid(1), QStringLiteral("低头思故乡"), false)},
                                  QStringLiteral("出自李白《静夜思》。"));
    // Only the single-choice question carries an image.
    single.insert(QStringLiteral("imageUrls"), links.file(QStringLiteral("question.png")));
    QJsonObject multiple = question(2, 1, QStringLiteral("Which of these are fruits?"),
                                    {option(oid(2, 1), qid(2), QStringLiteral("Apple"), true),
                                     option(oid(2, 2), qid(2), QStringLiteral("Carrot"), false),
                                     option(oid(2, 3), qid(2), QStringLiteral("Banana"), true),
                                     option(oid(2, 4), qid(2), QStringLiteral("Potato"), false)},
                                    QStringLiteral("Apples and bananas grow on plants as fruits."));
    QJsonObject truth = question(3, 2, QStringLiteral("水在 0 ℃ 时会结冰。"),
                                 {option(oid(3, 1), qid(3), QStringLiteral("正确"), true),
                                  option(oid(3, 2), qid(3), QStringLiteral("错误"), false)},
                                 QStringLiteral("标准大气压下，水的凝固点是 0 ℃。"));
    // Fill-in and comprehensive questions take no options, so their optionList is an empty array.
    QJsonObject fill = question(4, 3, QStringLiteral("3 × 4 = ____"), {}, QStringLiteral("3 × 4 = 12"));
    QJsonObject comprehensive =
        question(5, 8, QStringLiteral("朗读课文第一段并录音，再拍一张你的笔记上传。"), {},
                 QStringLiteral("注意语速和停顿。"));
    // The comprehensive question gets two attachments, a pdf and an audio file, both addressed
    // through the upload links.
    comprehensive.insert(QStringLiteral("attachFileList"),
                         QJsonArray{QJsonObject{{QStringLiteral("description"), QStringLiteral("课文")},
                                                {QStringLiteral("name"), QStringLiteral("notes.pdf")},
                                                {QStringLiteral("path"), links.file(QStringLiteral("notes.pdf"))},
                                                {QStringLiteral("type"), QStringLiteral("pdf")}},
                                    QJsonObject{{QStringLiteral("description"), QStringLiteral("范读")},
                                                {QStringLiteral("name"), QStringLiteral("listening.wav")},
                                                {QStringLiteral("path"), links.file(QStringLiteral("listening.wav"))},
                                                {QStringLiteral("type"), QStringLiteral("audio")}}});
    // The array holds the questions numbered 1 to 5 in order, which is the n that fullAnswers and
    // the checks use for each one.
    return {single, multiple, truth, fill, comprehensive};
}

// The answer's questionId is recomputed as workId * 10 + n, so n must match the question's number
// in questions(); author and user are always the first seeded student.
QJsonObject answer(qint64 id, qint64 workId, qint64 userWorkId, int n, int type, const QString &optionIds,
                   const QString &optionText, const QString &content, int correct, const QString &time,
                   const QJsonArray &files = {})
{
    return QJsonObject{{QStringLiteral("attachFileList"), files},
                       {QStringLiteral("audioUrl"), QString()},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("correctStatus"), correct},
                       {QStringLiteral("createMan"), QString::number(kStudentId)},
                       {QStringLiteral("createTime"), time},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("imageUrls"), QString()},
                       {QStringLiteral("optionIds"), optionIds},
                       {QStringLiteral("optionText"), optionText},
                       {QStringLiteral("questionId"), workId * 10 + n},
                       {QStringLiteral("questionType"), type},
                       {QStringLiteral("updateTime"), time},
                       {QStringLiteral("userId"), kStudentId},
                       {QStringLiteral("userWorkId"), userWorkId},
                       {QStringLiteral("videoUrl"), QString()}};
}

// All five questions answered; the fill-in one wrong.
QJsonArray fullAnswers(qint64 workId, qint64 userWorkId, const QString &time, const Links &links)
{
    // Answer ids run from base + 1 to base + 5 in question order; with userWorkId 7000001201, base
    // is 70000012010 and the first answer is 70000012011.
    const qint64 base = userWorkId * 10;
    // Gives the option id text that questions() assigned, so optionIds names options that exist.
    auto o = [workId](int n, int k) { return QString::number(workId * 100 + n * 10 + k); };
    // An image and an audio file attached to the comprehensive answer; their userAnswerId, base +
    // 5, is that answer's id.
    const QJsonArray files{
        QJsonObject{{QStringLiteral("createMan"), QString::number(kStudentId)},
                    {QStringLiteral("createTime"), time},
                    {QStringLiteral("description"), QString()},
                    {QStringLiteral("id"), base + 9},
                    {QStringLiteral("name"), QStringLiteral("homeworkImage0.png")},
                    {QStringLiteral("path"), links.file(QStringLiteral("answer.png"))},
                    {QStringLiteral("type"), QStringLiteral("img")},
                    {QStringLiteral("updateTime"), time},
                    {QStringLiteral("userAnswerId"), base + 5}},
        QJsonObject{{QStringLiteral("createMan"), QString::number(kStudentId)},
                    {QStringLiteral("createTime"), time},
                    {QStringLiteral("description"), QString()},
                    {QStringLiteral("id"), base + 8},
                    {QStringLiteral("name"), QStringLiteral("homeworkAudio0.mp3")},
                    {QStringLiteral("path"), links.file(QStringLiteral("listening.wav"))},
                    {QStringLiteral("type"), QStringLiteral("audio")},
                    {QStringLiteral("updateTime"), time},
                    {QStringLiteral("userAnswerId"), base + 5}}};
    // The choice answers pick exactly the right options (1.1; 2.1 and 2.3; 3.1) and are marked 1.
    // The fill-in answer gives "13" against 12 and is marked 0, and the comprehensive answer, also
    // marked 0, carries the files.
    return {answer(base + 1, workId, userWorkId, 1, 0, o(1, 1), {}, {}, 1, time),
            answer(base + 2, workId, userWorkId, 2, 1, o(2, 1) + QLatin1Char(',') + o(2, 3), {}, {}, 1, time),
            answer(base + 3, workId, userWorkId, 3, 2, o(3, 1), {}, {}, 1, time),
            answer(base + 4, workId, userWorkId, 4, 3, {}, QStringLiteral("13"), {}, 0, time),
            answer(base + 5, workId, userWorkId, 5, 8, {}, {}, QStringLiteral("我读完了第一段。"), 0, time, files)};
}

// Returns one entry of the user work's userCheckList, written by the teacher and tied to a
// question through questionId.
QJsonObject check(qint64 id, qint64 userWorkId, qint64 questionId, int rank, const QString &text, const QString &time)
{
    return QJsonObject{{QStringLiteral("content"), text},
                       {QStringLiteral("createMan"), kTeacherName},
                       {QStringLiteral("createTime"), time},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("imageUrls"), QString()},
                       {QStringLiteral("questionId"), questionId},
                       {QStringLiteral("rank"), rank},
                       {QStringLiteral("updateTime"), time},
                       {QStringLiteral("userWorkId"), userWorkId}};
}

Homework homework(qint64 workId, const Lesson &lesson, int finishStatus, const QString &title, const Links &links)
{
    // Creation, publishing and update times are all the end of the lesson.
    const QString created = serverDateTime(lesson.end);
    // The deadline is three days after the lesson ends, or one day for the expired state -2; the
    // expired work sits on the lesson of two days ago, so its deadline is already past.
    const QString deadline = serverDateTime(lesson.end.addDays(finishStatus == -2 ? 1 : 3));
    // The user work id is the work id plus 1000, so 7000000201 gives 7000001201; answer and check
    // ids are derived from it.
    const qint64 userWorkId = workId + 1000;
    QJsonArray answers;
    QJsonArray checks;
    // Starts with the values of an untouched work: no answers, zero counts and no finish time; the
    // branches below fill these in by state.
    QJsonObject userWork{{QStringLiteral("comment"), QString()},
                         {QStringLiteral("correctCount"), 0},
                         {QStringLiteral("createMan"), kTeacherName},
                         {QStringLiteral("createTime"), created},
                         {QStringLiteral("finishCount"), 0},
                         {QStringLiteral("finishTime"), QString()},
                         {QStringLiteral("id"), userWorkId},
                         {QStringLiteral("nickname"), QStringLiteral("林小海")},
                         {QStringLiteral("questionCount"), 5},
                         {QStringLiteral("score"), 0.0},
                         {QStringLiteral("status"), finishStatus},
                         {QStringLiteral("subjectAvgScore"), 0.0},
                         {QStringLiteral("tags"), QString()},
                         {QStringLiteral("teacherIcon"), links.file(QStringLiteral("teacher.png"))},
                         {QStringLiteral("teacherId"), 31},
                         {QStringLiteral("teacherName"), kTeacherName},
                         {QStringLiteral("updateTime"), created},
                         {QStringLiteral("userId"), kStudentId},
                         {QStringLiteral("userName"), QStringLiteral("harbor.student")},
                         {QStringLiteral("workId"), workId},
                         {QStringLiteral("wrongCount"), 0}};
    // States -1 and -2 keep no answers, 0 keeps two of the five, and 1 and 2 keep all five with a
    // finish time.
    if (finishStatus == 0) {
        // Started: the single-choice and fill-in questions are saved.
        const QJsonArray all = fullAnswers(workId, userWorkId, created, links);
        // Indices 0 and 3 are the single-choice answer (right) and the fill-in answer (wrong).
        answers = {all[0], all[3]};
        userWork.insert(QStringLiteral("finishCount"), 2);
    } else if (finishStatus >= 1) {
        answers = fullAnswers(workId, userWorkId, created, links);
        userWork.insert(QStringLiteral("finishCount"), 5);
        userWork.insert(QStringLiteral("finishTime"), created);
    }
    // Only the checked state 2 gets teacher checks, a comment and scores; state 1 has all its
    // answers but an empty check list.
    if (finishStatus == 2) {
        const qint64 base = userWorkId * 10;
        // The checks point at question 4 (the fill-in) and question 5 (the comprehensive) through
        // workId * 10 + n, the same ids questions() gives them.
        checks = {check(base + 1, userWorkId, workId * 10 + 4, 2, QStringLiteral("再算一遍：3 × 4 = 12。"), created),
                  check(base + 2, userWorkId, workId * 10 + 5, 5, QStringLiteral("朗读得很流利！"), created)};
        userWork.insert(QStringLiteral("comment"), QStringLiteral("整体完成得很好，注意计算细节。"));
        // correctCount 3 matches the three choice answers marked right, and wrongCount 1 matches
        // the fill-in.
        userWork.insert(QStringLiteral("correctCount"), 3);
        userWork.insert(QStringLiteral("wrongCount"), 1);
        userWork.insert(QStringLiteral("score"), 4.5);
        userWork.insert(QStringLiteral("subjectAvgScore"), 4.0);
    }
    // These lists are inserted after the state branches, so each state gets its own lists,
    // including empty ones.
    userWork.insert(QStringLiteral("userAnswerList"), answers);
    userWork.insert(QStringLiteral("userCheckList"), checks);

    // The full question list goes into the record and questionCount comes from its size, 5;
    // Homework::listRecord strips the list for the list reply.
    const QJsonArray qs = questions(workId, links);
    // The user work appears twice, as "userWork" and as the only element of "userWorkList".
    // unCheckCount is 1 only for state 1, and unFinishCount is 1 for every state up to 0, expired
    // included.
    QJsonObject record{
        {QStringLiteral("allLimitTime"), 0},
        {QStringLiteral("assistantId"), 41},
        {QStringLiteral("createMan"), kTeacherName},
        {QStringLiteral("createTime"), created},
        {QStringLiteral("endTime"), deadline},
        {QStringLiteral("finishStatus"), finishStatus},
        {QStringLiteral("id"), workId},
        {QStringLiteral("lessonEndTime"), serverDateTime(lesson.end)},
        {QStringLiteral("lessonId"), lesson.id},
        {QStringLiteral("lessonStartTime"), serverDateTime(lesson.begin)},
        {QStringLiteral("organizationId"), 1001},
        {QStringLiteral("publishStatus"), 1},
        {QStringLiteral("publishTime"), created},
        {QStringLiteral("qmsQuestionList"), qs},
        {QStringLiteral("questionCount"), qs.size()},
        {QStringLiteral("schoolId"), 2001},
        {QStringLiteral("schoolName"), QStringLiteral("Harborvale 示范学校")},
        {QStringLiteral("subjectQuestionCount"), 1},
        {QStringLiteral("teacherAvatar"), links.file(QStringLiteral("teacher.png"))},
        {QStringLiteral("teacherName"), kTeacherName},
        {QStringLiteral("title"), title},
        {QStringLiteral("unCheckCount"), finishStatus == 1 ? 1 : 0},
        {QStringLiteral("unFinishCount"), finishStatus <= 0 ? 1 : 0},
        {QStringLiteral("updateTime"), created},
        {QStringLiteral("userId"), kStudentId},
        {QStringLiteral("userWork"), userWork},
        {QStringLiteral("userWorkList"), QJsonArray{userWork}},
        {QStringLiteral("workLessonRelation"),
         QJsonObject{{QStringLiteral("createMan"), kTeacherName},
                     {QStringLiteral("createTime"), created},
                     {QStringLiteral("id"), workId + 2000},
                     {QStringLiteral("lessonName"), lesson.name},
                     {QStringLiteral("meetingId"), QString::number(lesson.id)}, // text, as the service sends it
                     {QStringLiteral("updateTime"), created},
                     {QStringLiteral("workFinishStatus"), finishStatus},
                     {QStringLiteral("workId"), workId},
                     {QStringLiteral("workName"), title}}},
    };
    // The Homework belongs to the first seeded student and keeps the lesson id so it can be found
    // by lesson.
    return Homework{workId, kStudentId, lesson.id, record};
}

// One material of a preview: lessonResourceId identifies it, previewed is 1 once it has been
// opened, and the display name is written as both resourceName and resourceDescription.
QJsonObject item(qint64 resourceId, qint64 lessonId, const QString &type, const QString &name,
                 const QString &fileName, const QString &path, int previewed, const QString &time)
{
    return QJsonObject{{QStringLiteral("createTime"), time},
                       {QStringLiteral("lessonResourceId"), resourceId},
                       {QStringLiteral("fileType"), type},
                       {QStringLiteral("lessonId"), lessonId},
                       {QStringLiteral("previewed"), previewed},
                       {QStringLiteral("resourceDescription"), name},
                       {QStringLiteral("resourceFileName"), fileName},
                       {QStringLiteral("resourceName"), name},
                       {QStringLiteral("resourcePath"), path}};
}

} // namespace

QList<Homework> seedHomeworks(const QList<Lesson> &lessons, const Links &links)
{
    struct Row {
        qint64 workId;
        qint64 lessonId;
        int finishStatus;
        const char *title;
    };
    // Each row ties a work to a lesson in a fitting state: the not-started work sits on the
    // running interactive lesson and the others on finished lessons.
    const Row rows[] = {
        {kWorkNotStarted, kLessonRunningInteractive, -1, "英语口语练习"},
        {kWorkNotCompleted, kLessonFinished, 0, "古诗赏析课后作业"},
        {kWorkAwaitingCheck, kLessonYesterdayAfternoon, 1, "物理启蒙小测"},
        {kWorkChecked, kLessonYesterdayMorning, 2, "分数练习"},
        {kWorkExpired, kLessonTwoDaysAgo, -2, "语法复习"},
    };
    QList<Homework> out;
    // A row whose lesson is missing from `lessons` is skipped, so a shorter lesson list gives
    // fewer than five homeworks.
    for (const Row &r : rows)
        if (const Lesson *l = find(lessons, r.lessonId))
            out.append(homework(r.workId, *l, r.finishStatus, QString::fromUtf8(r.title), links));
    return out;
}

QList<Preview> seedPreviews(const QList<Lesson> &lessons, const Links &links)
{
    // Per lesson: whether its materials have been opened (-1 none of them, 0 some, 1 all);
    // an empty material list counts as all opened on the card.
    struct Row {
        qint64 lessonId;
        int opened;
        bool empty;
    };
    // The five rows cover no material opened, some opened, all opened, an empty material list, and
    // a lesson of tomorrow.
    const Row rows[] = {
        {kLessonRunningInteractive, -1, false},
        {kLessonStartingSoon, 0, false},
        {kLessonFinished, 1, false},
        {kLessonYesterdayMorning, 1, true},
        {kLessonTomorrowMorning, -1, false},
    };
    QList<Preview> out;
    for (const Row &r : rows) {
        const Lesson *l = find(lessons, r.lessonId);
        if (!l)
            continue;
        // Materials are dated one day before the lesson begins.
        const QString time = serverDateTime(l->begin.addDays(-1));
        // Ids come from the lesson id's last five digits: kLessonStartingSoon 8000000104 gives
        // base 10400, items 10401 to 10409, courseware 10450 and its resource 10460.
        const qint64 base = (l->id % 100000) * 100;
        // With opened 0, only even positions count as seen, which is items 0, 2, 4, 6 and 8, five
        // of nine; opened -1 marks none and 1 marks all.
        auto seen = [&](int k) { return r.opened == 1 || (r.opened == 0 && k % 2 == 0) ? 1 : 0; };
        QJsonArray items;
        // An empty row leaves items as an empty array, so previewList is [] while the record's
        // previewed still follows opened.
        if (!r.empty) {
            // Nine materials, each with a different fileType; the board photo is named board.png
            // but links to question.png.
            items = {item(base + 1, l->id, QStringLiteral("pdf"), QStringLiteral("课堂讲义"),
                          QStringLiteral("notes.pdf"), links.file(QStringLiteral("notes.pdf")), seen(0), time),
                     item(base + 2, l->id, QStringLiteral("img"), QStringLiteral("板书照片"),
                          QStringLiteral("board.png"), links.file(QStringLiteral("question.png")), seen(1), time),
                     item(base + 3, l->id, QStringLiteral("audio"), QStringLiteral("听力材料"),
                          QStringLiteral("listening.wav"), links.file(QStringLiteral("listening.wav")), seen(2), time),
                     item(base + 4, l->id, QStringLiteral("video"), QStringLiteral("课前视频"),
                          QStringLiteral("intro.avi"), links.file(QStringLiteral("intro.avi")), seen(3), time),
                     item(base + 5, l->id, QStringLiteral("H5"), QStringLiteral("拓展阅读"),
                          QStringLiteral("reading.html"), links.file(QStringLiteral("reading.html")), seen(4), time),
                     item(base + 6, l->id, QStringLiteral("word"), QStringLiteral("练习纸"),
                          QStringLiteral("worksheet.docx"), links.file(QStringLiteral("worksheet.docx")), seen(5),
                          time),
                     item(base + 7, l->id, QStringLiteral("ppt"), QStringLiteral("课件"),
                          QStringLiteral("slides.pptx"), links.file(QStringLiteral("slides.pptx")), seen(6), time),
                     item(base + 8, l->id, QStringLiteral("excel"), QStringLiteral("成绩表"),
                          QStringLiteral("scores.xlsx"), links.file(QStringLiteral("scores.xlsx")), seen(7), time),
                     item(base + 9, l->id, QStringLiteral("other"), QStringLiteral("词汇表"),
                          QStringLiteral("vocabulary.txt"), links.file(QStringLiteral("vocabulary.txt")), seen(8),
                          time)};
        }
        // The record's previewed is 1 only when every material was opened. The teacher fields come
        // from the lesson's extra keys teacher_id and teacher_name, and become 0 and an empty name
        // when those keys are missing.
        QJsonObject record{{QStringLiteral("coursewareId"), base + 50},
                           {QStringLiteral("coursewareResourceId"), base + 60},
                           {QStringLiteral("endTime"), serverDateTime(l->end)},
                           {QStringLiteral("expired"), 0},
                           {QStringLiteral("lessonId"), l->id},
                           {QStringLiteral("lessonName"), l->name},
                           {QStringLiteral("previewList"), items},
                           {QStringLiteral("previewed"), r.opened == 1 ? 1 : 0},
                           {QStringLiteral("startTime"), serverDateTime(l->begin)},
                           {QStringLiteral("teacherAvatar"), links.file(QStringLiteral("teacher.png"))},
                           {QStringLiteral("teacherId"), l->extra.value(QStringLiteral("teacher_id")).toInteger()},
                           {QStringLiteral("teacherName"), l->extra.value(QStringLiteral("teacher_name")).toString()}};
        // Every preview belongs to the first seeded student.
        out.append(Preview{kStudentId, l->id, record});
    }
    return out;
}

} // namespace fake::seed
