import type { CommitInfo } from '@/lib/commit-info'

/** The `maxCount` of every commit-log request. */
export const COMMIT_PAGE_SIZE = 100

/** Scrolling to within this many px of the list's end asks for the next page. */
export const PAGING_THRESHOLD_PX = 250

/** A page as long as asked for may be followed by another; a shorter one ends the history. */
export function mayHaveMorePages(page: readonly CommitInfo[]): boolean {
  return page.length === COMMIT_PAGE_SIZE
}

export function isNearListEnd(viewport: {
  scrollHeight: number
  scrollTop: number
  clientHeight: number
}): boolean {
  return viewport.scrollHeight - viewport.scrollTop - viewport.clientHeight < PAGING_THRESHOLD_PX
}

/**
 * The commits loaded so far and their hashes. A page that repeats commits already held (the log
 * shifted between two requests) adds only the new ones; the cost is that of the page alone.
 */
export class LoadedCommits {
  private constructor(
    readonly list: readonly CommitInfo[],
    private readonly hashes: Set<string>,
  ) {}

  static empty(): LoadedCommits {
    return new LoadedCommits([], new Set())
  }

  static fromFirstPage(page: readonly CommitInfo[]): LoadedCommits {
    return LoadedCommits.empty().append(page)
  }

  get length(): number {
    return this.list.length
  }

  /** The grown list, sharing this one's hash set: this one must not be used afterwards. */
  append(page: readonly CommitInfo[]): LoadedCommits {
    const added: CommitInfo[] = []
    for (const commit of page) {
      if (this.hashes.has(commit.hash)) continue
      this.hashes.add(commit.hash)
      added.push(commit)
    }
    const list = added.length === 0 ? this.list : this.list.concat(added)
    return new LoadedCommits(list, this.hashes)
  }
}

/**
 * The pages of one repository's history on screen: whose commits they are, the commits, and
 * whether another page may follow. `id` is new for each list begun (a first page), and kept
 * while pages are appended.
 */
export interface CommitPages {
  /** The repository these commits belong to; null before anything was loaded. */
  readonly path: string | null
  readonly id: number
  readonly loaded: LoadedCommits
  readonly hasMore: boolean
}

let pagesBegun = 0

/** A list of `path` holding nothing yet, with an id of its own. */
export function beginPages(path: string | null): CommitPages {
  return { path, id: ++pagesBegun, loaded: LoadedCommits.empty(), hasMore: true }
}

/** The list grown by a page (see `LoadedCommits.append`): an empty page ends it. */
export function addPage(pages: CommitPages, page: readonly CommitInfo[]): CommitPages {
  if (page.length === 0) return { ...pages, hasMore: false }
  return { ...pages, loaded: pages.loaded.append(page), hasMore: mayHaveMorePages(page) }
}
