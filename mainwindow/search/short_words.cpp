/*
 * Registers an FTS5 tokenizer that wraps the engine's own unicode61 and drops its overlong words.
 * RegisterShortWords finds the engine's interface, copies unicode61's functions into a Base and
 * hands that Base over as user data. Create then wraps one unicode61 instance for each tokenizer
 * the engine asks for, and Tokenize runs it with ForwardShort standing between it and the engine's
 * callback. All instances share the one Base, so it must outlive them.
 */
#include "mainwindow/search/short_words.h"

#include <sqlite3.h>

#include <new>

namespace search {

namespace {

// The engine's tokenizer interface, as its public header declares it (the part used here).
struct Fts5Tokenizer;
using TokenCallback = int (*)(void* context, int flags, const char* token, int tokenBytes, int start,
                              int end);
// The engine calls through these pointers, so their order and signatures must stay those of its
// own struct.
struct TokenizerMethods {
  int (*create)(void* userData, const char** arguments, int argumentCount, Fts5Tokenizer** made);
  void (*destroy)(Fts5Tokenizer* tokenizer);
  int (*tokenize)(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int textBytes,
                  TokenCallback token);
};
struct Fts5Api {
  int version;
  int (*createTokenizer)(Fts5Api* api, const char* name, void* userData, TokenizerMethods* methods,
                         void (*destroyUserData)(void*));
  int (*findTokenizer)(Fts5Api* api, const char* name, void** userData, TokenizerMethods* methods);
};

// unicode61, as the connection's engine has it.
struct Base {
  TokenizerMethods methods{};
  void* userData = nullptr;
};

// One instance: the unicode61 instance it wraps.
struct ShortWords {
  // Borrowed: Destroy frees inner and the wrapper, but not base.
  const Base* base;
  Fts5Tokenizer* inner;
};

// Lives on Tokenize's stack, which is enough because the callback runs only while the wrapped
// tokenize call does.
struct Forward {
  void* context;
  TokenCallback token;
};

// A word of 64 bytes passes and one of 65 is dropped. Dropping returns SQLITE_OK, since any other
// code would end the whole text there.
int ForwardShort(void* forward, int flags, const char* token, int tokenBytes, int start, int end) {
  // A word left out takes no position either, in the page and in the query alike.
  if (tokenBytes > kLongestTermBytes) return SQLITE_OK;
  const Forward& to = *static_cast<Forward*>(forward);
  // The engine's code goes back unchanged, so an error or an early stop reaches unicode61.
  return to.token(to.context, flags, token, tokenBytes, start, end);
}

int Create(void* userData, const char** arguments, int argumentCount, Fts5Tokenizer** made) {
  const Base* base = static_cast<const Base*>(userData);
  Fts5Tokenizer* inner = nullptr;
  int code = base->methods.create(base->userData, arguments, argumentCount, &inner);
  if (code != SQLITE_OK) return code;
  ShortWords* words = new (std::nothrow) ShortWords{base, inner};
  if (words == nullptr) {
    // The engine gets no instance on failure, so nobody else would free inner.
    base->methods.destroy(inner);
    return SQLITE_NOMEM;
  }
  *made = reinterpret_cast<Fts5Tokenizer*>(words);
  return SQLITE_OK;
}

void Destroy(Fts5Tokenizer* tokenizer) {
  ShortWords* words = reinterpret_cast<ShortWords*>(tokenizer);
  // inner goes first, as it is reached through words.
  words->base->methods.destroy(words->inner);
  delete words;
}

int Tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int textBytes,
             TokenCallback token) {
  ShortWords* words = reinterpret_cast<ShortWords*>(tokenizer);
  Forward forward{context, token};
  return words->base->methods.tokenize(words->inner, &forward, flags, text, textBytes, &ForwardShort);
}

Fts5Api* EngineApi(sqlite3* db) {
  Fts5Api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  // The fts5() SQL function writes the interface's address through the bound pointer. Without FTS5
  // the prepare fails and api stays null.
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  return api;
}

void DestroyBase(void* base) { delete static_cast<Base*>(base); }

}  // namespace

bool RegisterShortWords(sqlite3* db) {
  Fts5Api* api = EngineApi(db);
  if (api == nullptr) return false;
  Base* base = new (std::nothrow) Base;
  if (base == nullptr) return false;
  if (api->findTokenizer(api, "unicode61", &base->userData, &base->methods) != SQLITE_OK) {
    delete base;
    return false;
  }
  TokenizerMethods methods{&Create, &Destroy, &Tokenize};
  // Once the tokenizer is known, the engine frees base with the connection.
  if (api->createTokenizer(api, kShortWordsTokenizer, base, &methods, &DestroyBase) == SQLITE_OK) return true;
  delete base;
  return false;
}

}  // namespace search
