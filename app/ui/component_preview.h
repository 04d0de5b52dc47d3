#pragma once
// The shape preview beside Find Component's hits: the chosen component drawn as a part of
// a hidden schematic, with its pins and pin texts, centred and shrunk to fit when it is
// larger than the preview.
#include <QWidget>
#include <memory>

namespace qv {

class CCirDoc;
struct CircuitElement;
struct ComponentDefinition;

class ComponentPreview : public QWidget {
 public:
  explicit ComponentPreview(QWidget* parent = nullptr);
  ~ComponentPreview() override;

  // Shows the component; null shows nothing.
  void SetComponent(const ComponentDefinition* component);
  const ComponentDefinition* Component() const { return component_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  QSize sizeHint() const override { return {300, 240}; }

 private:
  std::unique_ptr<CCirDoc> document_;
  CircuitElement* part_ = nullptr;
  const ComponentDefinition* component_ = nullptr;
};

}  // namespace qv
