/*
 * Checks the factory registry. A factory registers under a type-name string, and find_factory
 * returns it by that string, by a longer namespace form that folds onto it, or not at all.
 * NamedFactory registers under any name and makes nothing, so each lookup is judged by pointer
 * alone. Of several factories sharing a name, the earliest still alive is the one found.
 */
#include <gtest/gtest.h>

#include <memory>

#include "StreamTestTypes.h"
#include "vorsk/AbstractFactory.h"
#include "vorsk/Factory.h"

namespace {

using vorsk::AbstractFactory;
using vorsk::find_factory;

// A factory under any name, making nothing.
class NamedFactory : public AbstractFactory {
public:
  explicit NamedFactory(const std::string& name) { register_factory(name); }
  void* allocate() override { return nullptr; }
  void destroy(void*) override {}
  void* create() override { return nullptr; }
  void uninitialized_copy(void*, const void*) override {}
};

TEST(Factories, RegisteredClassesAreFoundByTheirTypeName) {
  streamtest::register_test_factories();
  EXPECT_EQ(vorsk::type_name<streamtest::Leaf>(), "class streamtest::Leaf");
  AbstractFactory* factory = find_factory("class streamtest::Leaf");
  ASSERT_NE(factory, nullptr);
  // The registry returns the very object that factory_of<Leaf> yields.
  EXPECT_EQ(factory, &vorsk::factory_of<streamtest::Leaf>());
  // create returns untyped memory, and the dynamic_cast below proves the made object is a Leaf.
  std::unique_ptr<vorsk::io::Object> made(static_cast<vorsk::io::Object*>(factory->create()));
  EXPECT_NE(dynamic_cast<streamtest::Leaf*>(made.get()), nullptr);
}

TEST(Factories, LongNamespaceFormsFoldToTheirAliases) {
  NamedFactory win("class f::win::X");
  NamedFactory both("class math::g::Y");
  NamedFactory twice("class g::a::g::Z");
  NamedFactory literal("class f::windows::W");
  // Long segments fold onto registered short ones: mathematics::graphics folds onto math::g, and
  // each graphics in g::a::g folds too. A name registered in its long form is found only under
  // that form.
  struct Case {
    const char* lookup;
    AbstractFactory* found;
  } cases[] = {
      {"class f::windows::X", &win},
      {"class f::win::X", &win},
      {"class mathematics::graphics::Y", &both},
      {"class graphics::a::graphics::Z", &twice},
      {"class f::windows::W", &literal},
      {"class f::win::W", nullptr}, // folding never goes the other way
      {"class f::windows::Nothing", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(find_factory(c.lookup), c.found) << c.lookup;
}

TEST(Factories, SecondFactoryOfANameWaitsBehindTheFirst) {
  auto first = std::make_unique<NamedFactory>("class chain::T");
  auto middle = std::make_unique<NamedFactory>("class chain::T");
  auto last = std::make_unique<NamedFactory>("class chain::T");
  EXPECT_EQ(find_factory("class chain::T"), first.get());
  middle.reset(); // leaving from inside the chain keeps the first in the table
  EXPECT_EQ(find_factory("class chain::T"), first.get());
  first.reset();
  EXPECT_EQ(find_factory("class chain::T"), last.get());
  last.reset();
  EXPECT_EQ(find_factory("class chain::T"), nullptr);

  // A factory under the empty name is never found by it.
  NamedFactory unnamed("");
  EXPECT_EQ(find_factory(""), nullptr);
}

TEST(Factories, FactoryExceptionNamesWhatWasMissing) {
  try {
    vorsk::throw_factory_exception("class x::Y");
    FAIL();
  } catch (const vorsk::FactoryExc& e) {
    EXPECT_STREQ(e.what(), "Factory<class x::Y> not found");
    EXPECT_EQ(e.code(), 0);
  }
}

} // namespace
