#pragma once

#include <QString>

#include <atomic>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace songrack {

// Stereo float output to the desktop's sound server through the PulseAudio
// API (which PipeWire desktops serve too), from the server library's thread
// of its own. The server asks for more sound as its buffer of about 50 ms
// drains; fill() writes it straight into the server's memory.
class PulseOutput {
public:
    // Called on the sound thread: write frames stereo frames to out. It must
    // not block: the server is waiting.
    using Fill = std::function<void(float* out, int frames)>;

    PulseOutput() = default;
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Connects to the server (no server is started for it). Empty on
    // success, else why there is no sound.
    QString connect(const char* applicationName);
    // The server's own rate: sound made at it is not resampled again.
    int serverRate() const { return serverRate_; }

    // Opens the stream at rate; fill is called from now on. Empty on success.
    QString start(int rate, Fill fill, int bufferMs = 50);

    // How long sound written now takes to be heard: the stream's buffer and
    // the server's latency. 0 until the server has said.
    double latencySeconds() const;
    // The stream or the server has gone.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    int underruns() const { return underruns_.load(std::memory_order_relaxed); }

    // Asks fill() for nothing more: what was written plays out, then silence.
    void endWrites() { writesEnded_.store(true, std::memory_order_release); }
    // Waits until everything written has been played, at most timeoutMs.
    void drain(int timeoutMs);
    // Ends the stream and the connection.
    void close();

private:
    // Sets late_ after a while: the waits for the server give up then.
    void armDeadline();
    static void contextState(pa_context* context, void* self);
    static void streamState(pa_stream* stream, void* self);
    static void streamWrite(pa_stream* stream, size_t bytes, void* self);
    static void streamUnderflow(pa_stream* stream, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Fill fill_;
    pa_time_event* deadline_ = nullptr;
    bool late_ = false; // under the loop's lock
    int serverRate_ = 44100;
    std::atomic<bool> failed_{false};
    std::atomic<int> underruns_{0};
    std::atomic<bool> writesEnded_{false};
};

} // namespace songrack
