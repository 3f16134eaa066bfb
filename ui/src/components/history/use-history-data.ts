import { useCallback, useEffect, useRef, useState } from 'react'
import { afterPaint } from '@/lib/after-paint'
import type { BranchInfo, TagInfo } from '@/lib/branch-info'
import type { CommitInfo } from '@/lib/commit-info'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import { showToast } from '@/lib/show-toast'
import { addPage, beginPages, COMMIT_PAGE_SIZE, type CommitPages } from './commit-paging'

/**
 * The branches, tags and paged commits of the history view, and every request for them. A load
 * is applied only while it is the latest one. A page is asked only while no load runs, counts the
 * commits of the repository shown, and is applied only to the very list it extends.
 */
export function useHistoryData(
  repositoryPath: string,
  refreshKey: number,
  onBranchesLoaded?: (branches: BranchInfo[]) => void,
) {
  const [branches, setBranches] = useState<BranchInfo[]>([])
  const [tags, setTags] = useState<TagInfo[]>([])
  const [pages, setPages] = useState(() => beginPages(null))
  const [loadingMore, setLoadingMore] = useState(false)
  // Read by requests started between two screen updates, so kept outside the rendered state.
  const latest = useRef({ path: repositoryPath, pages, loadRunning: false })
  const pagingGuard = useRef(false)
  const loadGuard = useRef(new ReplyGuard())
  const branchesLoaded = useRef(onBranchesLoaded)
  branchesLoaded.current = onBranchesLoaded

  const showPages = useCallback((next: CommitPages) => {
    latest.current.pages = next
    setPages(next)
  }, [])

  const reload = useCallback(async () => {
    const targetPath = latest.current.path
    const isLatestLoad = loadGuard.current.begin()
    latest.current.loadRunning = true
    try {
      // The cleared detail pane and the new repository's frame are drawn before the calls.
      await afterPaint()
      const [branchList, tagList, firstPage] = await Promise.all([
        invoke<BranchInfo[]>('list_branches', { targetPath }),
        invoke<TagInfo[]>('list_tags', { targetPath }),
        invoke<CommitInfo[]>('get_commit_log', { targetPath, maxCount: COMMIT_PAGE_SIZE, skip: 0 }),
      ])
      if (!isLatestLoad()) return
      setBranches(branchList)
      setTags(tagList)
      showPages(addPage(beginPages(targetPath), firstPage))
      branchesLoaded.current?.(branchList)
    } catch (error) {
      console.error('Failed to load the history:', error)
    } finally {
      if (isLatestLoad()) latest.current.loadRunning = false
    }
  }, [showPages])

  useEffect(() => {
    latest.current.path = repositoryPath
    void reload()
  }, [repositoryPath, refreshKey, reload])

  const loadMore = useCallback(async () => {
    const { path: targetPath, pages: shown, loadRunning } = latest.current
    // The running load replaces the list shown, so a page of it would be lost or wrong.
    if (pagingGuard.current || loadRunning) return
    // The commits of a repository whose load failed since are none of this one's.
    const base = shown.path === targetPath ? shown : beginPages(targetPath)
    if (!base.hasMore) return
    pagingGuard.current = true
    setLoadingMore(true)
    const noLoadSince = loadGuard.current.current()
    const stillExtends = () => noLoadSince() && latest.current.pages === shown
    try {
      // "Loading more commits..." is on screen before the call holds the window.
      await afterPaint()
      const page = await invoke<CommitInfo[]>('get_commit_log', {
        targetPath,
        maxCount: COMMIT_PAGE_SIZE,
        skip: base.loaded.length,
      })
      if (stillExtends()) showPages(addPage(base, page))
    } catch (error) {
      console.error('Failed to load more commits:', error)
      if (stillExtends()) showToast.error(`コミットの追加取得に失敗しました: ${shownError(error)}`)
    } finally {
      pagingGuard.current = false
      setLoadingMore(false)
    }
  }, [showPages])

  return {
    branches,
    tags,
    commits: pages.loaded.list,
    /** New whenever the list begins again at its first page. */
    listId: pages.id,
    hasMore: pages.hasMore,
    loadingMore,
    reload,
    loadMore,
  }
}
