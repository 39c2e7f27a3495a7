/*
 * Plays one puzzle frame by frame on an engine of its own and turns what happens into JSON lines
 * and a final tally. runPuzzleHeadless checks the options, chooses the save folder and creates the
 * engine; Run then acts as the scene's observer, its source of pointer input and the holder of the
 * result. In each frame pump queues presses, and the scene answers through the observer callbacks,
 * which write the event lines. The win callback, the restart callback or the limits in execute
 * call finish, after which ended_ mutes further events. Frame 0 must run before the puzzle is set,
 * and pump stays idle until then.
 */
#include "gameplay/headless_run.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <version>

#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "gameplay/main_scene.h"
#include "gameplay/massage.h"
#include "platform/camera.h"
#include "platform/clip_library.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/random.h"
#include "progression/save_load.h"
#include "simulation/grid_preview.h"
#include "simulation/kind_tokens.h"
#include "simulation/portal_visual.h"
#include "simulation/puzzle_observer.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

// These words become the "result" member of the trace's end line. The return after the switch
// covers a value outside the enumerators.
const char* outcomeName(HeadlessRunResult::Outcome o) {
    switch (o) {
        case HeadlessRunResult::Outcome::Won:
            return "won";
        case HeadlessRunResult::Outcome::Lost:
            return "lost";
        case HeadlessRunResult::Outcome::Running:
            return "running";
    }
    return "running";
}

// Nine significant digits are enough to read the same float back. Widening to double is exact and
// so shows the float's own rounding: 0.1f is written as 0.100000001. Sign, point and exponent
// included, the text stays well inside the 40 bytes.
void appendTraceNumber(std::string& out, float v) {
    char buf[40];
#if __cpp_lib_to_chars >= 201611L
    // Precision-given general format is printf's %g by definition, digit for digit.
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 9);
    out.append(buf, r.ptr);
#else
    // A standard library without floating-point to_chars (the browser build's).
    const int n = std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    // A negative count means snprintf failed; clamping it to 0 appends nothing, where the bare
    // cast would give a huge length.
    out.append(buf, static_cast<std::size_t>(std::max(0, n)));
#endif
}

namespace {

// One compact JSON object, members in the order they are added.
class JsonLine {
public:
    // The object is left open here and closed by str(). Event names and keys are written without
    // escaping, so they must hold no quotes, backslashes or control characters.
    JsonLine(const char* ev, std::int64_t f, float t) {
        text_ = "{\"ev\":\"";
        text_ += ev;
        text_ += "\",\"f\":";
        text_ += std::to_string(f);
        text_ += ",\"t\":";
        appendTraceNumber(text_, t);
    }
    JsonLine& add(const char* key, long long v) {
        key_(key);
        text_ += std::to_string(v);
        return *this;
    }
    // Without this overload an int argument would be ambiguous, since its conversions to long long
    // and to bool rank the same.
    JsonLine& add(const char* key, int v) { return add(key, static_cast<long long>(v)); }
    JsonLine& add(const char* key, bool v) {
        key_(key);
        text_ += v ? "true" : "false";
        return *this;
    }
    JsonLine& add(const char* key, const std::string& v) {
        key_(key);
        quote(v);
        return *this;
    }
    JsonLine& add(const char* key, const std::vector<std::string>& v) {
        key_(key);
        text_ += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) text_ += ',';
            quote(v[i]);
        }
        text_ += ']';
        return *this;
    }
    // The brace goes on a copy, so a line can be read more than once; finish does so, once for the
    // result and once for the trace.
    std::string str() const { return text_ + "}"; }

private:
    void key_(const char* key) {
        text_ += ",\"";
        text_ += key;
        text_ += "\":";
    }
    void quote(const std::string& s) {
        text_ += '"';
        for (char c : s) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                text_ += buf;
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }
    std::string text_;
};

// Holds references to the options and the engine, so both must outlive it. The scene and the frame
// pump in turn point back to it, so no frame may run once it is gone.
class Run final : public PuzzleObserver {
public:
    Run(const HeadlessRunOptions& o, hx::Engine& engine) : opt_(o), engine_(engine), script_(o.script) {}

    // --- PuzzleObserver ---
    void onCellChanged(const TileBlockCls& b, const std::string& from, const std::string& to) override {
        if (ended_) return;
        emit(line("cell").add("x", b.X).add("y", b.Y).add("from", from).add("to", to));
    }
    void onAntiDevilRotSpent(const TileBlockCls& b) override {
        if (ended_) return;
        emit(line("spent").add("x", b.X).add("y", b.Y));
    }
    // The count is how hintRunPlayer learns, one frame later, whether the press it queued was
    // taken.
    void onGridPress() override { ++gridPresses_; }
    void onGridDrag() override {
        if (opt_.gridDrag) opt_.gridDrag(engine_.frameCount());
    }
    void onDrop(int x, int y, bool ok) override {
        if (ended_) return;
        emit(line("drop").add("x", x).add("y", y).add("ok", ok));
    }
    void onCrystal(int x, int y, bool ok) override {
        if (ended_) return;
        emit(line("crystal").add("x", x).add("y", y).add("ok", ok));
    }
    // The start of a win or lose sequence is only reported. The outcome is settled later, by onWon
    // or by onRestartRequest, so the frames between still run and are traced.
    void onWinSequence(int alive, int plants) override {
        if (ended_) return;
        emit(line("win").add("alive", alive).add("plants", plants));
    }
    void onLoseSequence(int alive, int plants) override {
        if (ended_) return;
        emit(line("lose").add("alive", alive).add("plants", plants));
    }
    void onWon(int rating) override {
        if (ended_) return;
        emit(line("won").add("rating", rating));
        result_.rating = rating;
        finish(HeadlessRunResult::Outcome::Won, engine_.frameCount(), engine_.time());
    }
    void onRestartRequest() override {
        if (!ended_) finish(HeadlessRunResult::Outcome::Lost, engine_.frameCount(), engine_.time());
    }

    HeadlessRunResult execute();

private:
    JsonLine line(const char* ev) const { return JsonLine(ev, engine_.frameCount(), engine_.time()); }
    void emit(const JsonLine& l) {
        if (opt_.trace) opt_.trace(l.str());
    }
    void finish(HeadlessRunResult::Outcome outcome, std::int64_t f, float t);
    void pump();
    void hintRunPlayer(std::int64_t k);
    hx::Vec3 cellCentre(int x, int y) const;
    LevelAbs* level() const { return gm_ ? gm_->currentLevel() : nullptr; }

    const HeadlessRunOptions& opt_;
    hx::Engine& engine_;
    GameManagerCls* gm_ = nullptr;
    HeadlessRunResult result_;
    bool ended_ = false;
    bool levelStarted_ = false;
    long long gridPresses_ = 0;

    ScriptPlayer script_;

    // The hint-run player's own brush.
    enum class Brush { None, Pressed, Dragged } brush_ = Brush::None;
    // Counts the crystal hints already used, not a position in HintInfos, which also holds hints
    // of other types.
    std::size_t nextCrystalHint_ = 0;
    long long pressBaseline_ = 0;
    hx::Vec3 brushCentre_{};
};

hx::Vec3 Run::cellCentre(int x, int y) const {
    LevelAbs* l = level();
    if (l && l->BlockManager && l->BlockManager->TileMap_)
        return l->BlockManager->TileMap_->getCellCenterWorld({x, y, 0});
    // Without a tile map the centre is worked out from the layout: odd rows sit half a cell to the
    // right, so cell (2, 3) is at x = 2.5 and y = 3 * kRowStep.
    const float odd = (y & 1) ? 0.5f : 0.f;
    return {static_cast<float>(x) + odd, static_cast<float>(y) * hx::HexGridLayout::kRowStep, 0.f};
}

// Takes the frame and clock as arguments because a run stopped by a limit reports the frame it did
// not run. The grid is read as it stands at the call; with no puzzle yet, the counts stay 0 and
// the rows empty. The end line is kept in the result even when nobody listens to the trace.
void Run::finish(HeadlessRunResult::Outcome outcome, std::int64_t f, float t) {
    ended_ = true;
    result_.result = outcome;
    result_.frame = f;
    result_.time = t;
    LevelAbs* l = level();
    TileBlockManagerCls* g = l ? l->BlockManager : nullptr;
    if (g) {
        result_.drops = g->BrushCount;
        result_.crystals = g->CrystalCount;
        result_.cleaned = g->cleanedCount();
        result_.blocks = g->GetNotNullBlocksCount();
        result_.good = g->GetGoodBlockExceptAntiCount();
        result_.anti = g->GetAntiBlocksCount();
        result_.alive = l->countGreen();
        result_.rows = formatRows(g->Cols, g->Rows, [g](int x, int y) {
            return g->blockAt(x, y) ? tokenForKind(g->cellAt(x, y)->Name) : std::string(".");
        });
    }
    JsonLine end("end", f, t);
    // The std::string is needed: a bare const char* would pick the bool overload and print true.
    end.add("result", std::string(outcomeName(outcome)))
        .add("drops", result_.drops)
        .add("crystals", result_.crystals)
        .add("cleaned", result_.cleaned)
        .add("blocks", result_.blocks)
        .add("good", result_.good)
        .add("anti", result_.anti)
        .add("alive", result_.alive)
        .add("rows", result_.rows);
    result_.endLine = end.str();
    emit(end);
}

// Places one crystal over three or more frames: press at the hinted cell, move, let go. One step
// is taken per call because a queued press reaches the grid only after this call, so its effect
// can be seen in the next frame at the earliest.
void Run::hintRunPlayer(std::int64_t) {
    LevelAbs* l = level();
    if (!l || !l->BlockManager) return;
    TileBlockManagerCls& g = *l->BlockManager;
    auto& in = engine_.input();
    if (brush_ == Brush::Pressed) {
        if (gridPresses_ > pressBaseline_) {
            ++nextCrystalHint_;  // this hint is used: its press reached the grid
            in.pushWorld(hx::PointerPhase::Move, {brushCentre_.x, brushCentre_.y - kBrushLift, 0.f});
            brush_ = Brush::Dragged;
        } else {
            // The grid did not take the press yet: let go and press again.
            in.pushWorld(hx::PointerPhase::Up, brushCentre_);
            in.pushWorld(hx::PointerPhase::Down, brushCentre_);
            pressBaseline_ = gridPresses_;
        }
        return;
    }
    if (brush_ == Brush::Dragged) {
        in.pushWorld(hx::PointerPhase::Up, {brushCentre_.x, brushCentre_.y - kBrushLift, 0.f});
        brush_ = Brush::None;
        return;
    }
    using DS = TileBlockManagerCls::DropState;
    // A healing hint that has stopped the clock is answered with a tap, down and up in the same
    // frame. While the time scale is 0 the game clock stands still, so waiting would not move the
    // run on.
    if (g.DropState_ == DS::DroppingHealing && engine_.timeScale() == 0.f && l->CurrentHint &&
        l->CurrentHint->HintType_ == HintType::Rot) {
        in.pushWorld(hx::PointerPhase::Down, {0.f, 0.f, 0.f});
        in.pushWorld(hx::PointerPhase::Up, {0.f, 0.f, 0.f});
        return;
    }
    if (g.DropState_ == DS::DroppingCrystal) {
        std::size_t seen = 0;
        // Walks to the first crystal hint not yet used. With hints Rot, Crystal A, Crystal B and
        // nextCrystalHint_ at 1, Rot is passed over, A is counted and skipped, and B is pressed.
        // Once every crystal hint is used, nothing is pressed.
        for (const auto& h : l->HintInfos) {
            if (h->HintType_ != HintType::Crystal) continue;
            if (seen++ < nextCrystalHint_) continue;
            brushCentre_ = cellCentre(h->GridPos.x, h->GridPos.y);
            in.pushWorld(hx::PointerPhase::Down, brushCentre_);
            pressBaseline_ = gridPresses_;
            brush_ = Brush::Pressed;
            return;
        }
    }
}

void Run::pump() {
    if (ended_ || !levelStarted_ || !level()) return;
    const std::int64_t k = engine_.frameCount();
    // Messages get one step per frame. The puzzle is fetched again afterwards, and checked for
    // null, rather than trusting a pointer from before the call.
    if (gm_->massageWindowShowing()) gm_->MassageWindow->NextOrCloseMassage();
    LevelAbs* l = level();
    const std::optional<float> puzzleTime = l ? std::optional<float>(engine_.time() - l->levelStartTime) : std::nullopt;
    auto& in = engine_.input();
    script_.queue(
        k, puzzleTime, [this](int x, int y) { return cellCentre(x, y); },
        [&in](hx::PointerPhase phase, hx::Vec3 world) { in.pushWorld(phase, world); });
    // The hint-run player's presses are queued after the script's; the frame's input step delivers both.
    if (opt_.hintRun) hintRunPlayer(k);
}

HeadlessRunResult Run::execute() {
    const double dt = 1.0 / opt_.fps;
    // The default allows twenty times the frames that normal speed needs: 300 s at 60 fps is 18000
    // frames, so K is 360000. The slack is for frames in which the game clock is slowed or
    // stopped.
    const std::int64_t K =
        opt_.maxFrames ? *opt_.maxFrames : static_cast<std::int64_t>(std::floor(20.0 * opt_.seconds * opt_.fps));

    // A fixed seed, set before the scene is built, makes the random draws repeat from run to run.
    hx::Random::seed(1);
    MainSceneOptions so;
    auto puzzle = opt_.puzzle;
    so.levels = [puzzle] { return std::vector<LevelTemplate>{makePuzzleTemplate(puzzle)}; };
    // A headless run has no speakers: clips are known by name only, and the recording back end keeps
    // what was played. The screens that ask the clip library for theirs get them the same way (the run
    // reads no content manifest).
    auto namedClip = [](const std::string& field) {
        auto clip = std::make_shared<hx::AudioClip>();
        clip->name = field;
        clip->length = 1.0;
        return clip;
    };
    hx::ClipLibrary::setSource(namedClip);
    so.clips = namedClip;
    // One puzzle and no level select: the run starts the puzzle itself, and ends at the win or the restart.
    so.levelSelect = false;
    so.endsAtWinOrRestart = true;
    std::string sceneError;
    auto scene = buildMainScene(so, &sceneError);
    if (!scene) throw std::runtime_error(sceneError);
    gm_ = scene->gameManager;
    // Set before the puzzle starts, so its first events are heard too.
    gm_->Observer = this;
    engine_.addFramePump([this] { pump(); });

    // Frame 0 builds the scene; the puzzle starts after it.
    if (K < 1) {
        // Reached only through the default K, for example 1 fps for 0.01 s: floor(0.2) is 0.
        finish(HeadlessRunResult::Outcome::Running, 0, 0.f);
        return result_;
    }
    engine_.frame(dt);
    gm_->SetLevel(opt_.puzzle->number, std::to_string(opt_.puzzle->number));
    if (LevelAbs* l = level()) l->IsHintBeignShowen = opt_.hintRun;
    levelStarted_ = true;

    for (std::int64_t k = 1;; ++k) {
        // G is the clock the next frame would reach at the current time scale. With the clock
        // stopped G no longer grows, and only K can end the run.
        const double G = engine_.gameClock() + dt * static_cast<double>(engine_.timeScale());
        if (k >= K || G >= opt_.seconds) {
            finish(HeadlessRunResult::Outcome::Running, k, static_cast<float>(G));
            break;
        }
        engine_.frame(dt);
        if (ended_) break;
    }
    return result_;
}

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer.
        std::string templ = (std::filesystem::temp_directory_path() / "hexheal-sim-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary save folder");
        path = templ;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

HeadlessRunResult runPuzzleHeadless(const HeadlessRunOptions& options) {
    if (!options.puzzle) throw std::invalid_argument("no puzzle given");
    // The negated comparison also rejects NaN, for which fps > 0 is false; isfinite rejects
    // infinity.
    if (!(options.fps > 0) || !std::isfinite(options.fps))
        throw std::invalid_argument("--fps must be a number above 0");
    if (!(options.seconds > 0) || !std::isfinite(options.seconds))
        throw std::invalid_argument("--seconds must be a number above 0");
    if (options.maxFrames && *options.maxFrames < 1) throw std::invalid_argument("--max-frames must be at least 1");

    // Lives outside the engine's block, so the folder is removed only after the engine is gone,
    // also when the run throws. A folder given by the caller is kept.
    std::optional<TempFolder> temp;
    std::string dataDir = options.dataDir;
    if (dataDir.empty()) {
        temp.emplace();
        dataDir = temp->path.string();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
    }

    HeadlessRunResult result;
    {
        hx::Engine engine;
        hx::setPersistentDataPath(dataDir);
        if (temp) hx::setScratchFolder(dataDir);  // removed after the run: its saves need not reach the disk
        Run run(options, engine);
        result = run.execute();
        // The controller still points to run as its observer, and run is destroyed before engine,
        // so the scene's objects go first.
        engine.destroyAllObjects(false);
    }
    return result;
}

}  // namespace hexheal
