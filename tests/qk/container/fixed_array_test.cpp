#include "qk/container/fixed_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Column {
    static inline std::vector<std::string> log;
    std::string name;

    Column() { log.push_back("default"); }
    Column(std::string n) : name(std::move(n)) {}
    Column(const Column& o) : name(o.name) { log.push_back("copy " + name); }
    Column& operator=(const Column& o) {
        name = o.name;
        log.push_back("assign " + name);
        return *this;
    }
    ~Column() { log.push_back("destroy " + name); }
};

TEST(FixedArray, BuildsByDefaultConstructionThenAssignmentInArgumentOrder) {
    const Column a("a"), b("b"), c("c"), d("d");
    Column::log.clear();
    {
        qk::FixedArray<Column, 4> columns(a, b, c, d);
        EXPECT_EQ(Column::log, (std::vector<std::string>{"default", "default", "default", "default", "assign a",
                                                         "assign b", "assign c", "assign d"}));
        EXPECT_EQ(columns[0].name, "a");
        EXPECT_EQ(columns[3].name, "d");
        Column::log.clear();
    }
    EXPECT_EQ(Column::log, (std::vector<std::string>{"destroy d", "destroy c", "destroy b", "destroy a"}));
}

TEST(FixedArray, HoldsElementsInsideTheObject) {
    qk::FixedArray<int, 3> values(1, 2, 3);
    static_assert(sizeof(values) == 3 * sizeof(int));
    int sum = 0;
    for (int v : values) sum += v;
    EXPECT_EQ(sum, 6);
    values[1] = 7;
    const auto copy = values;
    EXPECT_EQ(copy[1], 7);
    EXPECT_EQ(copy.size(), 3u);
}

} // namespace
