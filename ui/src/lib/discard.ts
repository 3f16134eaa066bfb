/** One file that the page asks `discard_working_tree_files` to discard. */
export interface DiscardFileTarget {
  path: string
  is_untracked: boolean
}

/** One file that could not be discarded, with the native side's error text. */
export interface DiscardFailure {
  path: string
  error: string
}

/** A discarded file whose moved-away copy could not be deleted, and where that copy stays. */
export interface DiscardKept {
  path: string
  copy: string
}

/** The outcome of a discard: the paths discarded and the files that failed; `kept` only when a copy stays. */
export interface DiscardResult {
  succeeded: string[]
  failed: DiscardFailure[]
  kept?: DiscardKept[]
}
