#include "zr/devtools/debug_info/pages/page_log_feed.h"

#include "zr/devtools/debug_info/zr_log_widget.h"

namespace zr {

PageLogFeed::PageLogFeed(std::string_view name, LogLevel level)
    : logger(qk::ImmutableString(name), level), sink(LogLevel::Trace) {
    logger.addSink(&sink, false);
}

PageLogFeed::~PageLogFeed() {
    setView(nullptr);
    logger.removeSink(&sink);
}

void PageLogFeed::setView(ZRLogWidget* newView) {
    if (view != nullptr) view->setLogSink(nullptr);
    view = newView;
    if (view != nullptr) view->setLogSink(&sink);
}

void PageLogFeed::log(LogLevel level, std::string_view line) { logger.log(level, qk::ImmutableString(line)); }

void PageLogFeed::clearView() {
    if (view != nullptr) view->clearLogDisplay();
}

} // namespace zr
