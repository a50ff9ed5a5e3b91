#include <PlayerTeardown/PlayerTeardown.h>

// Before Qt's headers, whose keywords are macros.
#include <glib-object.h>

#include <QCoreApplication>
#include <QHash>
#include <QMediaPlayer>
#include <dlfcn.h>
#include <thread>

namespace {

// The media framework is loaded by Qt's backend, not linked here: its few calls are looked up
// in the library already loaded, and nothing happens with another backend.
struct Gst {
    using SetState = int (*)(gpointer element, int state);
    SetState setState = nullptr;
    GType pipelineType = 0;
    guint elementAdded = 0;
    std::thread::id settingUpThread = std::this_thread::get_id();
    bool ready() const { return setState && pipelineType && elementAdded; }
};
constexpr int kStateNull = 1;

QMediaPlayer *g_settingUp = nullptr;
QHash<QMediaPlayer *, gpointer> g_pipelines; // the player's pipeline, one reference held

gboolean noteElementAdded(GSignalInvocationHint *, guint count, const GValue *values, gpointer data)
{
    // Elements are added from the media framework's threads too; only the interface thread
    // sets players up (asked without making the framework's threads known to Qt).
    const auto *gst = static_cast<const Gst *>(data);
    if (std::this_thread::get_id() != gst->settingUpThread || !g_settingUp || count < 1)
        return TRUE;
    GObject *bin = G_VALUE_HOLDS_OBJECT(&values[0]) ? G_OBJECT(g_value_get_object(&values[0])) : nullptr;
    if (!bin || !g_type_is_a(G_OBJECT_TYPE(bin), gst->pipelineType) || g_pipelines.contains(g_settingUp))
        return TRUE;
    g_pipelines.insert(g_settingUp, g_object_ref(bin));
    return TRUE;
}

// Ready once Qt's backend has started the media framework (with the first player).
const Gst &gst()
{
    static Gst found;
    if (found.ready())
        return found;
    void *lib = dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return found;
    found.setState = reinterpret_cast<Gst::SetState>(dlsym(lib, "gst_element_set_state"));
    const GType bin = g_type_from_name("GstBin");
    found.pipelineType = g_type_from_name("GstPipeline");
    if (!found.setState || !bin || !found.pipelineType)
        return found;
    found.elementAdded = g_signal_lookup("element-added", bin);
    if (found.elementAdded)
        g_signal_add_emission_hook(found.elementAdded, 0, noteElementAdded, &found, nullptr);
    return found;
}

void forget(QMediaPlayer *player)
{
    if (gpointer pipeline = g_pipelines.take(player))
        g_object_unref(pipeline);
}

} // namespace

namespace PlayerTeardown {

void track(QMediaPlayer *player, const std::function<void()> &setup)
{
    if (gst().ready() && player) {
        QObject::connect(player, &QObject::destroyed, QCoreApplication::instance(), [player] { forget(player); });
        g_settingUp = player;
    }
    setup();
    g_settingUp = nullptr;
}

void end(QMediaPlayer *player)
{
    if (!player)
        return;
    // Going down from playing cancels the pending downloads before anything waits on them.
    if (gpointer pipeline = g_pipelines.value(player))
        gst().setState(pipeline, kStateNull);
    forget(player);
    player->setVideoOutput(nullptr);
    delete player;
}

} // namespace PlayerTeardown
