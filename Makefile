# Two commands for a newcomer: `make run` and `make test`.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ARGS ?=

.PHONY: all build run test bench asan fuzz clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/finoza $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/pty_bench_tool ./$(BUILD)/finoza
	@if [ -x ./$(BUILD)/finoza_bench ]; then ./$(BUILD)/finoza_bench; fi

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DFINOZA_SANITIZE=ON -DFINOZA_BENCH=OFF"

fuzz:
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFINOZA_FUZZ=ON -DFINOZA_TESTS=OFF -DFINOZA_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf build build-asan build-fuzz
