#pragma once

#include <functional>
#include <string>

#include "platform/ui/intent_value.h"
#include "platform/ui/view.h"

namespace platform::ui {

// A tap on the label opens the URL.
class Link : public View {
 public:
  Link(std::string url, const View& label);
};

// A button in the plain style (the label as it is, no chrome): a tap on the
// label runs the intent.
class Button : public View {
 public:
  Button(IntentValue intent, const View& label);
};

// What a toggle style draws from: the toggle's state, its label, and the
// intent the toggle is bound to; a button of the style that runs `intent`
// flips the toggle.
struct ToggleConfiguration {
  bool isOn = false;
  View label;
  IntentValue intent;
};

using ToggleStyle = std::function<View(const ToggleConfiguration&)>;

// A toggle bound to an intent: flipping it runs the intent (which carries the
// new state among its parameters). Drawn by its style; the default style is
// the label, then a switch that flips it.
class Toggle : public View {
 public:
  Toggle(bool isOn, IntentValue intent, const View& label, ToggleStyle style = nullptr);
  Toggle toggleStyle(ToggleStyle style) const;

 private:
  bool isOn_;
  IntentValue intent_;
  View label_;
};

}  // namespace platform::ui
