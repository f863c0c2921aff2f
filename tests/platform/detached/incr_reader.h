#pragma once

#include <functional>
#include <optional>
#include <string>

struct _XDisplay;

namespace detached::test {

// A reader of the CLIPBOARD on a connection of its own, taking an INCR
// answer chunk by chunk, so that a test can stop it where a reader that
// went away stops, or have it read on a window it does not own (another
// client's top level). `pump` runs while it waits, for an owner whose
// events the test thread handles.
class IncrReader {
public:
    explicit IncrReader(std::function<void()> pump = {});
    // Ends the connection, and with it the reader's window.
    ~IncrReader();
    IncrReader(const IncrReader&) = delete;
    IncrReader& operator=(const IncrReader&) = delete;

    unsigned long window() const { return own; }
    // Asks for the target on the property of `requestor` (its own window
    // when 0), as xclip names its property.
    void ask(const char* target, unsigned long requestor = 0, const char* property = "XCLIP_OUT");
    // The first answer: the whole data, or nothing for an INCR one, whose
    // size incrSize() then tells. Deletes the property, as readers do.
    std::optional<std::string> answer();
    size_t incrSize() const { return announced; }
    // The next INCR chunk, deleted as read unless `keep` (then the owner
    // waits for the deletion that asks for more): empty at the end.
    std::string chunk(bool keep = false);
    // The rest of the transfer after answer(), or the whole of it before.
    std::string readRest();
    // Asks and reads the whole answer.
    std::string read(const char* target = "UTF8_STRING");
    // What every client selects on the window, as xwininfo -events shows.
    long allEventMasks(unsigned long window) const;
    // Whether a new value of the property came within the bound.
    bool waitForValue();

private:
    std::string take(bool keep = false);

    _XDisplay* display;
    unsigned long own = 0;
    unsigned long requestor = 0;
    unsigned long property = 0;
    size_t announced = 0;
    bool started = false;
    std::function<void()> pump;
};

} // namespace detached::test
