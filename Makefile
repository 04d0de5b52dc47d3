# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# WINDOWS=OFF builds and tests the engine alone (no Qt needed).
WINDOWS ?= ON

.PHONY: all deps configure build run test test-sanitize clean bench

all: build

deps:
	@QV_WINDOWS=$(WINDOWS) tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DQV_WINDOWS=$(WINDOWS) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Without ARGS: the bundled example's transient analysis (ARGS="examples/rc_lowpass.ckt /A"
# for its AC analysis, /D for its DC sweep).
RUN_ARGS = $(if $(ARGS),$(ARGS),examples/rc_lowpass.ckt /T)

run: build
	@$(BUILD_DIR)/app/quasivolt $(RUN_ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder.
test-sanitize: deps
	@cmake -S . -B $(BUILD_DIR)-asan -G Ninja -DQV_WINDOWS=$(WINDOWS) -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	@cd $(BUILD_DIR)-asan && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR)
