/*
 * Keeps the parts a stage is built from together, so a test can load classes from JSON text and
 * then ask for a stage or a root element. Loading comes first; asking for a root makes an 800 by
 * 480 stage when there is none yet.
 */
#pragma once
// A small stage built from inline content, for runtime tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "runtime/stage.h"

namespace mg::testing {

struct StageFixture {
  Library library;
  BehaviourRegistry registry;
  Scheduler clock{60};
  headless::StreamLog log{nullptr};
  Services services;
  // Declared last so that it is destroyed first, while the library, registry, clock and services
  // it was built with still stand.
  std::unique_ptr<Stage> stage;

  void load(const std::string& json) {
    LoadResult r = loadLibraryText(json, "test.json", library);
    ASSERT_TRUE(r.ok) << r.error;
    r = validateLibrary(library);
    ASSERT_TRUE(r.ok) << r.error;
  }
  Stage& make(double w = 800, double h = 480) {
    services.log = &log;
    stage = std::make_unique<Stage>(library, registry, clock, services, w, h);
    return *stage;
  }
  Element* root(const std::string& cls) {
    if (!stage) make();
    stage->setRoot(stage->create(cls, cls));
    return stage->root();
  }
};

}  // namespace mg::testing
