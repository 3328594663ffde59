/*
 * Plays stereo float32 sound through a PulseAudio threaded main loop. connect creates the loop and
 * context, waits under the loop's lock until the context is ready, and then asks for the server's
 * sample rate. start creates a playback stream with callbacks and waits until the stream is ready.
 * A timer from armDeadline bounds each wait by setting late_ and waking the waiter. Once playing,
 * the loop's thread calls streamWrite, which has fill_ write frames straight into buffers lent by
 * the server; the state callbacks set failed_, and underflows are counted. close runs from the
 * destructor and from connect's failure paths after the loop exists.
 */
#include "PulseOutput.h"

#include <QCoreApplication>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <thread>

namespace songrack {
namespace {

// One stereo float32 frame: 8 bytes.
constexpr int BytesPerFrame = 2 * sizeof(float);

// A server that takes the connection but never answers must not keep the
// song from starting: past this, the song plays in silence.
constexpr pa_usec_t AnswerWaitUsec = 2 * PA_USEC_PER_SEC;

QString reasonOf(pa_context* context)
{
    return QString::fromLocal8Bit(pa_strerror(pa_context_errno(context)));
}

} // namespace

PulseOutput::~PulseOutput()
{
    close();
}

// Runs on the loop's thread. A failed or terminated context marks the output failed. Every state
// change wakes the wait in connect, so its loop rereads the state.
void PulseOutput::contextState(pa_context* context, void* self)
{
    auto* out = static_cast<PulseOutput*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        out->failed_.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(out->loop_, 0);
}

void PulseOutput::streamState(pa_stream* stream, void* self)
{
    auto* out = static_cast<PulseOutput*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        out->failed_.store(true, std::memory_order_release);
    pa_threaded_mainloop_signal(out->loop_, 0);
}

// Runs on the loop's thread when the server wants up to bytes more. Each pass borrows a buffer,
// which may be smaller than asked, has fill_ write whole frames into it, and writes them. A
// remainder under one frame is not written: bytes = 4100 gives one pass of 512 frames and leaves 4
// bytes.
void PulseOutput::streamWrite(pa_stream* stream, size_t bytes, void* self)
{
    auto* out = static_cast<PulseOutput*>(self);
    if (out->writesEnded_.load(std::memory_order_acquire))
        return;
    while (bytes >= BytesPerFrame) {
        void* data = nullptr;
        size_t size = bytes;
        // The server's own memory: no copy and no allocation here.
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        const int frames = int(size / BytesPerFrame);
        // A lent buffer too small for one frame is handed back unused.
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        out->fill_(static_cast<float*>(data), frames);
        if (pa_stream_write(stream, data, size_t(frames) * BytesPerFrame, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size_t(frames) * BytesPerFrame;
    }
}

void PulseOutput::streamUnderflow(pa_stream*, void* self)
{
    static_cast<PulseOutput*>(self)->underruns_.fetch_add(1, std::memory_order_relaxed);
}

// Called with the loop's lock held. It replaces any earlier timer and clears late_, so each wait
// gets a fresh AnswerWaitUsec from now. The timer's callback runs on the loop's thread; it sets
// late_ and wakes the waiter.
void PulseOutput::armDeadline()
{
    late_ = false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    if (deadline_)
        api->time_free(deadline_);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), AnswerWaitUsec);
    deadline_ = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* out = static_cast<PulseOutput*>(self);
            out->late_ = true;
            pa_threaded_mainloop_signal(out->loop_, 0);
        },
        this);
}

QString PulseOutput::connect(const char* applicationName)
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return QCoreApplication::translate("songrack::PulseOutput", "the sound server's library cannot start");
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), applicationName);
    pa_context_set_state_callback(context_, &PulseOutput::contextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString reason = reasonOf(context_);
        close();
        return reason;
    }
    // Locked before the loop starts, so no state-change signal can fire before the wait below
    // begins; pa_threaded_mainloop_wait releases the lock while it sleeps.
    pa_threaded_mainloop_lock(loop_);
    armDeadline();
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_unlock(loop_);
        close();
        return QCoreApplication::translate("songrack::PulseOutput", "the sound server's library cannot start");
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            break;
        // Unlocked before close because close takes the lock itself.
        if (!PA_CONTEXT_IS_GOOD(state) || late_) {
            const QString reason = late_ ? QCoreApplication::translate("songrack::PulseOutput", "the sound server does not answer")
                                         : reasonOf(context_);
            pa_threaded_mainloop_unlock(loop_);
            close();
            return reason;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    // The rate the server mixes at, so the sounds are resampled once, here.
    bool answered = false;
    // The C callback gets one pointer, so the object and the answered flag travel together.
    struct Ask {
        PulseOutput* out;
        bool* answered;
    } ask{this, &answered};
    pa_operation* op = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* a = static_cast<Ask*>(data);
            // With no info, or a rate outside 8000 to 384000 Hz, serverRate_ keeps its default of
            // 44100.
            if (info && info->sample_spec.rate >= 8000 && info->sample_spec.rate <= 384000)
                a->out->serverRate_ = int(info->sample_spec.rate);
            *a->answered = true;
            pa_threaded_mainloop_signal(a->out->loop_, 0);
        },
        &ask);
    // The deadline armed for the context is not rearmed here, so one two-second budget covers both
    // waits. Failing to get the rate still counts as connected: connect returns empty either way.
    while (op && !answered && !late_ && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop_);
    if (op)
        pa_operation_unref(op);
    pa_threaded_mainloop_unlock(loop_);
    return {};
}

QString PulseOutput::start(int rate, Fill fill, int bufferMs)
{
    if (!context_)
        return QCoreApplication::translate("songrack::PulseOutput", "no sound server");
    // Set before the stream exists, since the write callback may run as soon as the stream
    // connects.
    fill_ = std::move(fill);
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(rate), 2};
    pa_threaded_mainloop_lock(loop_);
    stream_ = pa_stream_new(context_, "song", &format, nullptr);
    if (!stream_) {
        const QString reason = reasonOf(context_);
        pa_threaded_mainloop_unlock(loop_);
        return reason;
    }
    pa_stream_set_state_callback(stream_, &PulseOutput::streamState, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::streamWrite, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::streamUnderflow, this);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // The target buffer is bufferMs of sound in bytes: 50 ms at 48000 Hz is 2400 frames × 8 =
    // 19200 bytes. The fields set to -1 are left to the server.
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(bufferMs) * 1000, &format));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    // ADJUST_LATENCY sizes the server's buffering from tlength; the timing flags keep
    // pa_stream_get_latency supplied for latencySeconds.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        const QString reason = reasonOf(context_);
        pa_threaded_mainloop_unlock(loop_);
        return reason;
    }
    armDeadline();
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY)
            break;
        // On failure stream_ stays set, and close later disconnects and releases it.
        if (!PA_STREAM_IS_GOOD(state) || late_) {
            const QString reason = late_ ? QCoreApplication::translate("songrack::PulseOutput", "the sound server does not answer")
                                         : reasonOf(context_);
            pa_threaded_mainloop_unlock(loop_);
            return reason;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    pa_threaded_mainloop_unlock(loop_);
    return {};
}

double PulseOutput::latencySeconds() const
{
    if (!stream_)
        return 0.0;
    pa_usec_t usec = 0;
    int negative = 0;
    pa_threaded_mainloop_lock(loop_);
    const int rc = pa_stream_get_latency(stream_, &usec, &negative);
    pa_threaded_mainloop_unlock(loop_);
    // The query fails until the server has sent timing data; that case, and a negative latency,
    // both read as 0.
    if (rc < 0 || negative)
        return 0.0;
    return double(usec) / 1e6;
}

// The lock is held only around each library call, so the loop's thread can run between polls.
// Polling every 2 ms, a 150 ms timeout gives up after about 75 polls.
void PulseOutput::drain(int timeoutMs)
{
    if (!stream_ || failed())
        return;
    pa_threaded_mainloop_lock(loop_);
    pa_operation* op = pa_stream_drain(stream_, nullptr, nullptr);
    pa_threaded_mainloop_unlock(loop_);
    if (!op)
        return;
    // Polled rather than waited for: a server that stops answering must not
    // hold the player's end up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pa_threaded_mainloop_lock(loop_);
        const bool running = pa_operation_get_state(op) == PA_OPERATION_RUNNING;
        pa_threaded_mainloop_unlock(loop_);
        if (!running || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pa_threaded_mainloop_lock(loop_);
    pa_operation_unref(op);
    pa_threaded_mainloop_unlock(loop_);
}

// Does nothing when already closed, so the destructor may call it again. Callbacks are detached
// before each disconnect, so no callback reaches this object while it is torn down. The lock is
// released before pa_threaded_mainloop_stop, which must not be called with the lock held.
void PulseOutput::close()
{
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (deadline_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
        deadline_ = nullptr;
    }
    if (stream_) {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

} // namespace songrack
