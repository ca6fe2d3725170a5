// The console and the error reports of the gateway and the solver.
//
// Text that a command prints goes to the console, except the text that
// reports its failure: that becomes the message of the Scilab error the
// command raises, which the interpreter prints unless a try catches it.
// A report is recognised by what follows it: error_ (which has no message
// of its own) takes the text printed since the last host call, and once
// a command has failed, everything it prints joins the message.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "format_text.h"
#include "scilab_host.h"

namespace scilab_host {

namespace {

void write_or_hold(command_frame *frame, const std::string &text)
{
    if (frame == nullptr)
        console_write(text);
    else if (frame->failed)
        frame->error_text += text;
    else
        frame->held += text;
}

std::string record_text(const host_error_record &record, int last_only)
{
    std::string text;
    const int count = std::min(record.message_count, HOST_ERROR_MESSAGES);
    for (int i = last_only ? count - 1 : 0; i >= 0 && i < count; ++i) {
        if (record.messages[i] == nullptr)
            continue;
        text += record.messages[i];
        if (text.empty() || text.back() != '\n')
            text += '\n';
    }
    return text;
}

}  // namespace

std::string format(const char *fmt, va_list args)
{
    return format_text(fmt, args);
}

std::string format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    return text;
}

void console_write(const std::string &text)
{
    if (!text.empty())
        scilabForcedWrite(text.c_str());
}

void print(const std::string &text)
{
    write_or_hold(current(), text);
}

void settle()
{
    command_frame *frame = current();
    if (frame == nullptr || frame->failed || frame->held.empty())
        return;
    std::string text;
    text.swap(frame->held);
    console_write(text);
}

void fail(int code, const std::string &message)
{
    command_frame *frame = current();
    if (frame == nullptr) {
        console_write(message);
        return;
    }
    if (frame->failed) {
        frame->error_text += message;
        return;
    }
    settle();
    frame->failed = true;
    frame->error_code = code;
    frame->error_text = message;
}

void fail_out_of_memory() noexcept
{
    command_frame *frame = current();
    if (frame == nullptr || frame->failed)
        return;
    frame->failed = true;
    frame->error_code = 999;
    try {
        frame->error_text = "Memory allocation error.\n";
    } catch (...) {
    }
}

host_error_record no_error()
{
    return host_error_record{};
}

host_error_record out_of_memory_record()
{
    static char text[] = "Memory allocation error.";
    host_error_record record{};
    record.code = 999;
    record.message_count = 1;
    record.messages[0] = text;
    return record;
}

host_error_record error_record(const std::string &text)
{
    // Records are read right after the call that returns them; a small
    // ring keeps each message alive well past that.
    static std::string ring[8];
    static unsigned next = 0;
    std::string &slot = ring[next++ % 8];
    slot = text;
    host_error_record record{};
    record.code = 999;
    record.message_count = 1;
    record.messages[0] = &slot[0];
    return record;
}

}  // namespace scilab_host

using namespace scilab_host;

extern "C" void sciprint(const char *fmt, ...)
{
    try {
        va_list args;
        va_start(args, fmt);
        const std::string text = format(fmt, args);
        va_end(args);
        print(text);
    } catch (...) {
        // Console text is never worth a failure of the run.
    }
}

extern "C" int error_(int *code)
{
    try {
        command_frame *frame = current();
        if (frame == nullptr || frame->failed)
            return 0;
        std::string text;
        text.swap(frame->held);
        frame->failed = true;
        frame->error_code = code != nullptr ? *code : 999;
        frame->error_text = text;
    } catch (...) {
    }
    return 0;
}

extern "C" int Scierror(int code, const char *fmt, ...)
{
    try {
        va_list args;
        va_start(args, fmt);
        const std::string text = format(fmt, args);
        va_end(args);
        fail(code, text);
        return static_cast<int>(text.size());
    } catch (...) {
        fail_out_of_memory();
        return 0;
    }
}

extern "C" int printError(host_error_record *record, int last_only)
{
    if (record == nullptr || record->code == 0)
        return 0;
    try {
        print(record_text(*record, last_only));
    } catch (...) {
    }
    return 0;
}
