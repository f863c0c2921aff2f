#pragma once

#include "zr/styling/css/css_tokenizer.h"

namespace zr::css {

// A speculative read: everything taken from the tokenizer after the
// transaction starts is given back on destruction unless commit() was called.
class TokenTransaction {
public:
    explicit TokenTransaction(CSSTokenizer& tokenizer) : tokenizer_(tokenizer), saved_(tokenizer) {}
    ~TokenTransaction() {
        if (!committed_) tokenizer_ = saved_;
    }
    TokenTransaction(const TokenTransaction&) = delete;
    TokenTransaction& operator=(const TokenTransaction&) = delete;

    void commit() { committed_ = true; }

private:
    CSSTokenizer& tokenizer_;
    CSSTokenizer saved_;
    bool committed_ = false;
};

} // namespace zr::css
