#include "platform/ui/widget_layout.h"

#include <algorithm>
#include <optional>

#include "platform/ui/layout_cache.h"

namespace platform::ui {
namespace {

double widgetLength(double length) {
  return std::min(clampLength(length), kMaxWidgetLength);
}

// The cache for a pass on this thread. Its tables outgrow what the
// allocator keeps for reuse, so made afresh each pass they would be mapped
// and faulted in every time; the thread keeps one and clears it after each
// pass instead. A pass started within another gets a cache of its own.
class PassCache {
 public:
  PassCache() {
    if (threadCacheInUse) {
      own_.emplace();
    } else {
      threadCacheInUse = true;
    }
  }
  ~PassCache() {
    if (own_) return;
    threadCache.clear();
    threadCacheInUse = false;
  }
  PassCache(const PassCache&) = delete;
  PassCache& operator=(const PassCache&) = delete;

  LayoutCache& get() { return own_ ? *own_ : threadCache; }

 private:
  static thread_local LayoutCache threadCache;
  static thread_local bool threadCacheInUse;
  std::optional<LayoutCache> own_;
};

thread_local LayoutCache PassCache::threadCache;
thread_local bool PassCache::threadCacheInUse = false;

}  // namespace

WidgetLayout layoutWidget(const View& content, Size widgetSize,
                          const EnvironmentValues& environment, const TextMeasurer& measurer,
                          const EdgeInsets& contentMargins) {
  WidgetLayout layout;
  layout.size = {widgetLength(widgetSize.width), widgetLength(widgetSize.height)};
  layout.environment = environment;

  // One cache for the pass: every node answers each question once.
  PassCache passCache;
  LayoutCache& cache = passCache.get();
  WidgetPreferences preferences;
  LayoutContext start;
  start.measurer = &measurer;
  start.preferences = &preferences;
  const LayoutContext context = cache.enter(start, layout.environment);

  const Rect whole{0, 0, layout.size.width, layout.size.height};
  const Rect area{clampLength(contentMargins.leading), clampLength(contentMargins.top),
                  std::max(0.0, whole.width - clampLength(contentMargins.leading) -
                                    clampLength(contentMargins.trailing)),
                  std::max(0.0, whole.height - clampLength(contentMargins.top) -
                                    clampLength(contentMargins.bottom))};
  const Size size = content.node()->sizeThatFits(ProposedSize::of(area.size()), context);
  LayoutNode placed =
      placeChild(*content.node(), alignedRect(size, area, Alignment::center()), context);

  layout.root.kind = NodeKind::widget;
  layout.root.frame = whole;
  if (preferences.containerBackground) {
    const auto& background = *preferences.containerBackground;
    LayoutContext backgroundContext = cache.enter(context, background.environment);
    backgroundContext.preferences = nullptr;
    const Size backgroundSize =
        background.view->sizeThatFits(ProposedSize::of(whole.size()), backgroundContext);
    LayoutNode node;
    node.kind = NodeKind::containerBackground;
    node.frame = whole;
    node.append(placeChild(*background.view,
                           alignedRect(backgroundSize, whole, background.alignment),
                           backgroundContext));
    layout.root.children.push_back(std::move(node));
  }
  layout.root.append(std::move(placed));
  if (preferences.widgetURL) layout.widgetURL = *preferences.widgetURL;
  return layout;
}

}  // namespace platform::ui
