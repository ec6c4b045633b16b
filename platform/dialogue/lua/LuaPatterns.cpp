// The matcher follows Lua 5.4's pattern rules step for step (the same results, captures and
// error texts), with a charge for every step. Lua strings end in a NUL byte past their length,
// and patterns read one byte past the current item exactly as Lua's matcher does.
#include "platform/dialogue/lua/LuaPatterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>

namespace plat::lua {

namespace {

constexpr char kEsc = '%';
// ')' is not listed, so find("a)b", ")") takes the plain search and answers 2, 2, while match with
// the same pattern raises "invalid pattern capture".
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
constexpr int kMaxCalls = 200; // recursion depth of the matcher, as in Lua
// Both markers are negative so that they can't collide with a real capture length, which is zero
// or more.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;

// The ctype functions need values from 0 to 255, and set ranges compare bytes as unsigned,
// whatever the sign of plain char.
unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

// Valid only inside the four functions installed with the budget as their first upvalue. In the
// gmatch iterator that slot holds the subject string, so it uses the pointer kept in its
// MatchState instead.
PatternBudget* BudgetOf(lua_State* L) {
    return static_cast<PatternBudget*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Shared by the whole recursion of one match. PrepState fills the fixed part once; RePrepState
// must run before each attempt, since it alone sets `level`.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* pEnd;
    lua_State* L;
    PatternBudget* budget;
    // Nested Match calls still allowed. It counts down from kMaxCalls, and each Match that returns
    // gives its one back.
    int matchDepth;
    // Captures started so far, open or closed. Slots at or past this index hold stale data.
    int level;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];

    // Fails only once the limit is passed: with a limit of 100, step 100 still runs and step 101
    // raises the error. A limit of 0 skips the counting as well.
    void Charge(uint64_t steps = 1) {
        if (budget->limit == 0)
            return;
        budget->used += steps;
        if (budget->used <= budget->limit)
            return;
        // Must come before luaL_error, which doesn't return.
        if (budget->onExhausted)
            budget->onExhausted(L, budget->context);
        luaL_error(L, "instruction budget of %I exhausted",
                   static_cast<lua_Integer>(budget->limit));
    }
};

const char* Match(MatchState* ms, const char* s, const char* p);

// Takes the digit as a character: '1' becomes index 0, and '0' becomes -1 and is refused. A
// capture still open has no length to compare, so "(a%1)" is an error too.
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
    return l;
}

// Searches from the newest capture down, so that brackets nest: in "((a)b)" the first ')' closes
// slot 1, and the second skips it as finished and closes slot 0.
int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished)
            return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Finds the end of one pattern item without matching anything, so the caller can look at the
// suffix there: for "%a+" the result points at '+', for "[a-z]*" at '*'.
const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEsc:
        if (p == ms->pEnd)
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        // The first character of a set is consumed before the test for ']', so "[]]" is a set that
        // holds ']'.
        do { // look for a ']'
            if (p == ms->pEnd)
                luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEsc && p < ms->pEnd)
                p++; // skip escapes (e.g. '%]')
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// An upper-case class letter negates the lower-case one: %D accepts whatever %d does not. Anything
// that is no class letter stands for itself, which is how "%." matches a dot.
bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a':
        res = std::isalpha(c);
        break;
    case 'c':
        res = std::iscntrl(c);
        break;
    case 'd':
        res = std::isdigit(c);
        break;
    case 'g':
        res = std::isgraph(c);
        break;
    case 'l':
        res = std::islower(c);
        break;
    case 'p':
        res = std::ispunct(c);
        break;
    case 's':
        res = std::isspace(c);
        break;
    case 'u':
        res = std::isupper(c);
        break;
    case 'w':
        res = std::isalnum(c);
        break;
    case 'x':
        res = std::isxdigit(c);
        break;
    case 'z': // the NUL byte; an old class Lua still accepts
        res = c == 0;
        break;
    default:
        return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// `p` points at the '[' and `ec` at the closing ']'. `sig` is the answer for a hit, so a leading
// '^' swaps both outcomes.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++; // skip the '^'
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (MatchClass(c, U(*p)))
                return sig;
        } else if (*(p + 1) == '-' && (p + 2 < ec)) {
            // In "[a-z]" `p` moves from 'a' to 'z' and the byte is tested between the two. In
            // "[a-]" p + 2 is already `ec`, so the '-' is taken as a plain character.
            p += 2;
            if (U(*(p - 2)) <= c && c <= U(*p))
                return sig;
        } else if (U(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
    // No item matches at the end of the subject, not even '.', which also stops the repetition
    // loops there.
    if (s >= ms->srcEnd)
        return false;
    int c = U(*s);
    switch (*p) {
    case '.':
        return true;
    case kEsc:
        return MatchClass(c, U(*(p + 1)));
    case '[':
        return MatchBracketClass(c, p, ep - 1);
    default:
        return U(*p) == c;
    }
}

// `p` points at the two delimiters after "%b". With "%b()" on "(a(b)c)d" `cont` goes 1, 2, 1, 0
// and the result points at 'd'.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p >= ms->pEnd - 1)
        luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms->srcEnd || *s != *p)
        return nullptr;
    int b = *p;
    int e = *(p + 1);
    int cont = 1;
    while (++s < ms->srcEnd) {
        ms->Charge();
        // The closing delimiter is tested first, so that with two equal delimiters the second
        // occurrence closes the first.
        if (*s == e) {
            if (--cont == 0)
                return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

// Counts how far the item repeats, then gives back one repetition at a time. For "a*ab" on "aab"
// it takes two, fails to match "ab" at 'b', and succeeds with one. ep + 1 skips the suffix.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    while (SingleMatch(ms, s + i, p, ep)) {
        ms->Charge();
        i++;
    }
    // Try with the longest repetition first, then shorter ones.
    while (i >= 0) {
        if (const char* res = Match(ms, (s + i), ep + 1))
            return res;
        i--;
    }
    return nullptr;
}

// The reverse of MaxExpand: the rest of the pattern is tried first and one more repetition is
// taken only when that fails. Each round is charged by its call of Match.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* res = Match(ms, s, ep + 1))
            return res;
        if (!SingleMatch(ms, s, p, ep))
            return nullptr;
        s++;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
    int level = ms->level;
    if (level >= kMaxCaptures)
        luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    // The rest of the pattern is matched from inside this call, so a failure comes back here and
    // the slot can be freed for another attempt.
    const char* res = Match(ms, s, p);
    if (!res)
        ms->level--; // undo the capture
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    int l = CaptureToClose(ms);
    // The length is set before going on, because a later %1 may read it. On failure the capture is
    // opened again, so that backtracking can close it somewhere else.
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    if (!res)
        ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    // A position capture's marker turns into a huge size here, so a back-reference to one never
    // matches.
    size_t len = static_cast<size_t>(ms->capture[l].len);
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// Matches the pattern from `p` at `s` and returns the end of the match, or nullptr. Items that
// need no backtracking loop through `init` and share this call's depth and charge; captures,
// repetitions and '?' recurse with the rest of the pattern, so their result is already the final
// one.
const char* Match(MatchState* ms, const char* s, const char* p) {
    if (ms->matchDepth-- == 0)
        luaL_error(ms->L, "pattern too complex");
    ms->Charge();
init:
    // Reaching the end of the pattern is success: `s` is returned as it stands.
    if (p != ms->pEnd) {
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                s = StartCapture(ms, s, p + 2, kCapPosition);
            else
                s = StartCapture(ms, s, p + 1, kCapUnfinished);
            break;
        case ')':
            s = EndCapture(ms, s, p + 1);
            break;
        case '$':
            if ((p + 1) != ms->pEnd)
                goto dflt; // a '$' that does not end the pattern is a plain character
            s = (s == ms->srcEnd) ? s : nullptr;
            break;
        case kEsc:
            switch (*(p + 1)) {
            case 'b':
                s = MatchBalance(ms, s, p + 2);
                if (s) {
                    // Skips "%b" and its two delimiters.
                    p += 4;
                    goto init;
                }
                break;
            case 'f': {
                p += 2;
                if (*p != '[')
                    luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p);
                // Both ends of the subject count as NUL. "%f[%w]" therefore matches before the 'h'
                // of "hi", as NUL is outside the set and 'h' inside. Nothing is consumed: only `p`
                // moves on.
                char previous = (s == ms->srcInit) ? '\0' : *(s - 1);
                if (!MatchBracketClass(U(previous), p, ep - 1) &&
                    MatchBracketClass(U(*s), p, ep - 1)) {
                    p = ep;
                    goto init;
                }
                s = nullptr;
                break;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                s = MatchCapture(ms, s, U(*(p + 1)));
                if (s) {
                    p += 2;
                    goto init;
                }
                break;
            default:
                goto dflt;
            }
            break;
        default:
        dflt : {
            const char* ep = ClassEnd(ms, p);
            if (!SingleMatch(ms, s, p, ep)) {
                // '+' is left out because it needs at least one match.
                if (*ep == '*' || *ep == '?' || *ep == '-') { // accept an empty repetition
                    p = ep + 1;
                    goto init;
                }
                s = nullptr;
            } else {
                switch (*ep) {
                case '?': {
                    // Tries with the item first; only if the rest then fails is the item skipped,
                    // from the same `s`.
                    if (const char* res = Match(ms, s + 1, ep + 1)) {
                        s = res;
                    } else {
                        p = ep + 1;
                        goto init;
                    }
                    break;
                }
                case '+':
                    // The one repetition '+' requires has just been matched, so expansion starts
                    // after it.
                    s = MaxExpand(ms, s + 1, p, ep);
                    break;
                case '*':
                    s = MaxExpand(ms, s, p, ep);
                    break;
                case '-':
                    s = MinExpand(ms, s, p, ep);
                    break;
                default:
                    s++;
                    p = ep;
                    goto init;
                }
            }
            break;
        }
        }
    }
    ms->matchDepth++;
    return s;
}

// The capture i as Lua pushes it; the whole match for capture 0 of a pattern without any.
ptrdiff_t GetOneCapture(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
    if (i >= ms->level) {
        if (i != 0)
            luaL_error(ms->L, "invalid capture index %%%d", i + 1);
        *cap = s;
        return e - s;
    }
    ptrdiff_t capl = ms->capture[i].len;
    *cap = ms->capture[i].init;
    // The pattern ended with a '(' still open, as in "(a".
    if (capl == kCapUnfinished)
        luaL_error(ms->L, "unfinished capture");
    else if (capl == kCapPosition)
        lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
    return capl;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    const char* cap;
    ptrdiff_t l = GetOneCapture(ms, i, s, e, &cap);
    if (l != kCapPosition)
        lua_pushlstring(ms->L, cap, static_cast<size_t>(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    // `find` passes a null `s`: it has pushed the match's bounds itself, so a pattern without
    // captures adds nothing.
    int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, nlevels, "too many captures");
    for (int i = 0; i < nlevels; i++)
        PushOneCapture(ms, i, s, e);
    return nlevels;
}

bool NoSpecials(const char* p, size_t l) {
    // A NUL has to be skipped explicitly, since strchr would find the terminator of kSpecials and
    // report it as special.
    for (size_t i = 0; i < l; ++i)
        if (p[i] != '\0' && std::strchr(kSpecials, p[i]))
            return false;
    return true;
}

// A plain search; each place tried is charged by the length it may compare.
const char* MemFind(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2) {
    if (l2 == 0)
        return s1;
    if (l2 > l1)
        return nullptr;
    l2--; // the first character is found by memchr
    // From here `l1` counts the places where a match can still start: 3 for a 3-byte text in 5
    // bytes.
    l1 = l1 - l2;
    // A 33-byte text leaves l2 at 32, so each try costs 3 steps.
    const uint64_t perTry = 1 + l2 / 16;
    const char* init;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        ms->Charge(perTry);
        init++;
        if (std::memcmp(init, s2 + 1, l2) == 0)
            return init - 1;
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

// Turns a Lua position into a 1-based start. With length 5, -1 gives 5, and both 0 and -7 give 1.
// Positions past the end are not clipped, so callers check for them.
size_t PosRelat(lua_Integer pos, size_t len) {
    if (pos > 0)
        return static_cast<size_t>(pos);
    if (pos == 0)
        return 1;
    if (pos < -static_cast<lua_Integer>(len))
        return 1;
    return len + static_cast<size_t>(pos) + 1;
}

void PrepState(MatchState* ms, lua_State* L, PatternBudget* budget, const char* s, size_t ls,
               const char* p, size_t lp) {
    ms->L = L;
    ms->budget = budget;
    ms->matchDepth = kMaxCalls;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->pEnd = p + lp;
}

void RePrepState(MatchState* ms) {
    ms->level = 0;
    ms->matchDepth = kMaxCalls;
}

int FindAux(lua_State* L, bool find) {
    size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    size_t init = PosRelat(luaL_optinteger(L, 3, 1), ls) - 1;
    // A start exactly at the end is allowed, as an empty match is possible there.
    if (init > ls) {
        luaL_pushfail(L);
        return 1;
    }
    MatchState ms;
    if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
        PrepState(&ms, L, BudgetOf(L), s, ls, p, lp);
        if (const char* s2 = MemFind(&ms, s + init, ls - init, p, lp)) {
            lua_pushinteger(L, (s2 - s) + 1);
            // The end is inclusive, so an empty text found at position 4 answers 4, 3.
            lua_pushinteger(L, static_cast<lua_Integer>((s2 - s) + lp));
            return 2;
        }
    } else {
        const char* s1 = s + init;
        bool anchor = (*p == '^');
        if (anchor) {
            p++;
            lp--;
        }
        PrepState(&ms, L, BudgetOf(L), s, ls, p, lp);
        // Tries each start up to and including the end of the subject, where an empty match can
        // still succeed; an anchored pattern gets one try.
        do {
            RePrepState(&ms);
            if (const char* res = Match(&ms, s1, p)) {
                if (find) {
                    lua_pushinteger(L, (s1 - s) + 1);
                    lua_pushinteger(L, res - s);
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    luaL_pushfail(L);
    return 1;
}

int Find(lua_State* L) {
    return FindAux(L, true);
}

int MatchFn(lua_State* L) {
    return FindAux(L, false);
}

struct GMatchState {
    const char* src;
    const char* p;
    // End of the previous match. An empty match at that place is skipped, so gmatch("abc", "%a*")
    // yields "abc" once and no empty string after it.
    const char* lastMatch;
    MatchState ms;
};

int GMatchAux(lua_State* L) {
    auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be resumed from another coroutine than the one that created it, so the
    // state is renewed on each call.
    gm->ms.L = L;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
        RePrepState(&gm->ms);
        const char* e = Match(&gm->ms, src, gm->p);
        if (e && e != gm->lastMatch) {
            gm->src = gm->lastMatch = e;
            return PushCaptures(&gm->ms, src, e);
        }
    }
    return 0;
}

int GMatch(lua_State* L) {
    size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    size_t init = PosRelat(luaL_optinteger(L, 3, 1), ls) - 1;
    PatternBudget* budget = BudgetOf(L);
    lua_settop(L, 2); // the strings stay alive as upvalues of the iterator
    auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
    if (init > ls)
        init = ls + 1; // start past the end: no match
    PrepState(&gm->ms, L, budget, s, ls, p, lp);
    gm->src = s + init;
    // No '^' is stripped here, so in gmatch it matches a literal '^'.
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, GMatchAux, 3);
    return 1;
}

void AddS(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    size_t l;
    lua_State* L = ms->L;
    // Converts a number replacement to a string in its stack slot, so both kinds follow the same
    // path.
    const char* news = lua_tolstring(L, 3, &l);
    const char* p;
    while ((p = static_cast<const char*>(std::memchr(news, kEsc, l))) != nullptr) {
        luaL_addlstring(b, news, static_cast<size_t>(p - news));
        p++; // skip the escape
        // A '%' at the end of the replacement reads the terminating NUL here and falls through to
        // the error.
        if (*p == kEsc) {
            luaL_addchar(b, *p);
        } else if (*p == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else if (std::isdigit(U(*p))) {
            const char* cap;
            // %1 asks for index 0, which is the whole match when the pattern has no captures.
            ptrdiff_t resl = GetOneCapture(ms, *p - '1', s, e, &cap);
            // The position is on top of the stack; luaL_addvalue appends it and pops it.
            if (resl == kCapPosition)
                luaL_addvalue(b);
            else
                luaL_addlstring(b, cap, static_cast<size_t>(resl));
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
        }
        l -= static_cast<size_t>(p + 1 - news);
        news = p + 1;
    }
    luaL_addlstring(b, news, l);
}

// Appends the replacement for one match and tells whether it counts as a change. A function gets
// all captures, a table is indexed by the first one.
bool AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
    lua_State* L = ms->L;
    switch (tr) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        AddS(ms, b, s, e);
        return true;
    }
    if (!lua_toboolean(L, -1)) { // nil or false: keep the original text
        // The value must leave the stack before text is added, because the buffer may keep its own
        // data on the stack top.
        lua_pop(L, 1);
        luaL_addlstring(b, s, static_cast<size_t>(e - s));
        return false;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int GSub(lua_State* L) {
    size_t srcl, lp;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastMatch = nullptr;
    int tr = lua_type(L, 3);
    // The default is the most matches possible: an empty pattern on "abc" matches 4 times, before
    // each byte and at the end.
    lua_Integer maxS = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    bool anchor = (*p == '^');
    lua_Integer n = 0;
    bool changed = false;
    MatchState ms;
    luaL_Buffer b;
    luaL_argexpected(
        L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
        "string/function/table");
    PatternBudget* budget = BudgetOf(L);
    luaL_buffinit(L, &b);
    if (anchor) {
        p++;
        lp--;
    }
    PrepState(&ms, L, budget, src, srcl, p, lp);
    while (n < maxS) {
        RePrepState(&ms);
        const char* e = Match(&ms, src, p);
        if (e && e != lastMatch) {
            n++;
            // AddValue stands on the left of || so that it runs for every match, even after
            // `changed` is true.
            changed = AddValue(&ms, &b, src, e, tr) || changed;
            src = lastMatch = e;
        } else if (src < ms.srcEnd) {
            // No new match starts here, so one byte is copied and the search moves on.
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor)
            break;
    }
    if (!changed) {
        // With nothing replaced the original string is returned and no new one is built. `n` still
        // counts the matches that were left as they were.
        lua_pushvalue(L, 1);
    } else {
        // Adds what remains after an anchored try or after `maxS` replacements.
        luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n);
    return 2;
}

} // namespace

void InstallBoundedPatterns(lua_State* L, int tableIndex, PatternBudget* budget) {
    // The pushes below would shift a negative index, so it is made absolute first.
    tableIndex = lua_absindex(L, tableIndex);
    const struct {
        const char* name;
        lua_CFunction fn;
    } functions[] = {{"find", Find}, {"match", MatchFn}, {"gmatch", GMatch}, {"gsub", GSub}};
    for (const auto& f : functions) {
        // Only the raw pointer is stored, with no ownership, so the budget must outlive every use
        // of these functions.
        lua_pushlightuserdata(L, budget);
        lua_pushcclosure(L, f.fn, 1);
        lua_setfield(L, tableIndex, f.name);
    }
}

} // namespace plat::lua
