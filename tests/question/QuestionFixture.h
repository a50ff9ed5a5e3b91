/*
 * Builds homework fixtures for the question tests. homework() parses single-quoted JSON into a
 * model, questions() supplies a fixed list of six questions, and work() wraps them with a finish
 * status and an optional user work entry. Page puts a serial button for one question and a
 * question view into a shown host widget, and build() can replace that view.
 */
#pragma once

#include "homework/KTWorkSerialButton.h"
#include "question/KTWorkQuestionView.h"

#include <QJsonDocument>
#include <QWidget>

#include <memory>

namespace qfix {

// JSON written with single quotes, for readability.
inline std::shared_ptr<KTHomeworkModel> homework(const QByteArray &json)
{
    // Copied because replace changes the array in place; every single quote becomes a double
    // quote, so fixture text can hold no apostrophe.
    QByteArray text = json;
    const QJsonObject object = QJsonDocument::fromJson(text.replace('\'', '"')).object();
    return KTJsonModel::sharedFromJson<KTHomeworkModel>(object);
}

// Question 1 single choice (11; option 101 right), 2 multiple choice (12; 201 and 202 right),
// 3 true or false (13), 4 fill-in (14), 5 comprehensive (15), 6 a kind without a name (16).
inline QByteArray questions()
{
    // Only a key and its array, with no braces: work() splices it into an object.
    return "'qmsQuestionList':["
           "{'id':11,'type':0,'description':'Pick one','analysis':'Because A',"
           " 'optionList':[{'id':101,'description':'Alpha','correctStatus':1},{'id':102,'description':'Beta'},"
           "               {'id':103,'description':'Gamma'}]},"
           "{'id':12,'type':1,'description':'Pick some',"
           " 'optionList':[{'id':201,'description':'One','correctStatus':1},{'id':202,'description':'Two',"
           "               'correctStatus':1},{'id':203,'description':'Three'}]},"
           "{'id':13,'type':2,'description':'True?','optionList':[{'id':301,'description':'True'},"
           "               {'id':302,'description':'False','correctStatus':1}]},"
           "{'id':14,'type':3,'description':'Fill it','analysis':'The word is fox'},"
           "{'id':15,'type':8,'description':'Tell us','attachFileList':[{'name':'notes%20one.pdf','path':'http://x/n.pdf'}]},"
           "{'id':16,'type':5,'description':'Odd kind','imageUrls':''}]";
}

inline std::shared_ptr<KTHomeworkModel> work(const QByteArray &userWork = {}, int finishStatus = 0)
{
    // With the defaults this gives {"finishStatus":0,"qmsQuestionList":[...]}; the userWork key is
    // added only for non-empty input.
    return homework("{'finishStatus':" + QByteArray::number(finishStatus) + "," + questions()
                    + (userWork.isEmpty() ? QByteArray() : ",'userWork':" + userWork) + "}");
}

// A page in a host widget of the given width, laid out.
struct Page {
    std::unique_ptr<QWidget> host;
    std::unique_ptr<KTWorkSerialButton> button;
    // Owned by host as its child; build() deletes the old page before making the next.
    KTWorkQuestionView *page = nullptr;

    Page(const std::shared_ptr<KTHomeworkModel> &homework, int serial, int width = 700, int height = 900)
        : host(std::make_unique<QWidget>()), button(std::make_unique<KTWorkSerialButton>(homework, serial))
    {
        host->resize(width, height);
        host->show();
        build(width, height);
    }
    void build(int width, int height)
    {
        // Deleting nullptr does nothing, so the first build and a build after a test removed the
        // page both work.
        delete page;
        page = new KTWorkQuestionView(button.get(), width);
        page->setParent(host.get());
        page->setGeometry(0, 0, width, height);
        page->show();
        // Lays the page out at once, so tests can read geometry without waiting for events.
        page->layoutNow();
    }
};

} // namespace qfix
