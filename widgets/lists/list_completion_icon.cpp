#include "widgets/lists/list_completion_icon.h"

#include "platform/ui/stack.h"
#include "widgets/lists/list_completion_shape.h"

namespace plenda {

namespace ui = platform::ui;
using Part = ListCompletionShape::Part;

ui::View ListCompletionIcon::body() const {
  // Under the even-odd rule the ticked square leaves its mark open; in full
  // colour the mark shows the foreground layer beneath it.
  const ui::View mark = complete && !monochrome
                            ? ListCompletionShape{Part::outer}.shape().fill(foreground)
                            : ui::EmptyView();
  const ui::View box = ListCompletionShape{complete ? Part::checked : Part::unchecked}.shape().fill(
      complete ? fill : stroke, ui::FillRule::evenOdd);
  return ui::ZStack({mark, box})
      .frame(ui::FixedFrame{.width = 15.75, .height = 18})
      .frame(ui::FixedFrame{.width = 18, .height = 18})
      .accessibilityHidden();
}

}  // namespace plenda
